#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// What the server answers to each command line, as the bytes to send.
//
// Command words match whatever their letter case: "Date", "date" and "DATE"
// are the same command, so a user's own typing (or the client's completion,
// which may send "tickCount") still works. Nothing else is forgiven: a blank
// before or after the word makes it an unknown command.
//
// Texts the user reads are code page 936 (GBK) bytes, each line ended by
// CR LF.

// The moments that Date, Time and TickCount report, taken by the caller so
// that answers can be checked against fixed values.
struct Clock {
    std::time_t now = 0;            // wall clock, shown in local time
    std::uint64_t sinceBootMs = 0;  // milliseconds since the machine started

    static Clock current();
};

struct Answer {
    std::string bytes;
    bool close = false;  // the connection ends once these bytes have gone
};

Answer answerCommand(std::string_view line, const Clock &clock);

// The line sent when a client connects.
const std::string &greetingLine();
// The line sent before closing a connection whose line is longer than
// maxLine bytes.
std::string lineTooLongLine(std::size_t maxLine);
// The line sent before closing a connection that finds its address
// holding maxPerAddress connections already.
std::string tooManyFromAddressLine(int maxPerAddress);
// The line sent before closing a connection that finds the server full.
const std::string &serverFullLine();
