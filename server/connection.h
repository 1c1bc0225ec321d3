#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "inputbudget.h"
#include "inputreader.h"
#include "outputbuffer.h"
#include "serverlog.h"
#include "sources.h"
#include "uniquefd.h"

struct Clock;

// One client: its socket, the command lines coming in, the answers going
// out, and where it stands between greeting and close. Its steps each make
// at most one receive and report what happened; the server decides what
// follows.
class Connection {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Serving: reading and answering commands.
    // Finishing: a last answer is going out (after Quit, a refused line or the
    //   client's end of stream); its input is read and thrown away.
    // Draining: everything is sent and our side shut down; waiting for the
    //   client to close, reading and throwing away, until the deadline.
    enum class Phase { Serving, Finishing, Draining };

    enum class Received { Data, Nothing, EndOfStream, Failed };
    enum class Answered { NeedMore, LinesLeft, Quit, TooLong, OutputFull, Failed };
    enum class Sent { All, Blocked, Failed };

    // `source` is the entry of the peer's address, counting this connection.
    Connection(std::uint64_t id, UniqueFd fd, std::string peer, Sources::Source &source,
               std::size_t maxLine, std::size_t maxOutput);

    std::uint64_t id() const { return id_; }
    int fd() const { return fd_.get(); }
    const std::string &peer() const { return peer_; }
    Sources::Source &source() const { return source_; }

    // One receive of at most `limit` bytes, and never more than keeps the
    // input within one line's worth (the longest line and its LF); after the
    // last answer the bytes are thrown away.
    Received receive(std::size_t limit);
    // Answers at most `budget` complete lines, logging each command (within
    // its address's rate).
    Answered answer(int budget, TimePoint now, ServerLog &log);
    // Sends what is pending. Once a closing connection's last bytes are out,
    // shuts our side down so the client reads its end of stream next.
    Sent send();
    // Queues bytes; false when they do not fit the output limit.
    bool queue(std::string_view bytes) { return out_.append(bytes); }

    // The epoll events this connection waits for now.
    std::uint32_t wantedEvents() const;
    // Bytes of unfinished input held.
    std::size_t inputHeld() const { return in_.Size(); }
    bool outputPending() const { return !out_.empty(); }
    // Takes the client's input no further: drops what it holds.
    void stopReading()
    {
        in_.Clear();
        in_.Trim(0);
    }

    Phase phase = Phase::Serving;
    bool peerClosed = false;
    bool registered = false;     // in the epoll set
    bool linesWaiting = false;   // complete lines left for a later turn
    bool queued = false;         // in the server's list for the next pass
    std::uint32_t watched = 0;   // epoll events asked for
    std::uint64_t lastPass = 0;  // the loop pass of its latest turn
    std::string closeReason;
    TimePoint deadline{};
    InputHold inputHold;

private:
    Answered answerOne(std::string_view line, const Clock &clock);

    std::uint64_t id_;
    UniqueFd fd_;
    std::string peer_;
    Sources::Source &source_;
    std::size_t maxLine_;
    InputReader in_;
    OutputBuffer out_;
};
