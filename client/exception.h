#pragma once

#include <exception>
#include <stdexcept>
#include <string>

// The one error type of the program. Every failure carries the text the user
// will read; the class name is kept for the start-up error box, which names it.
// Socket errors also carry their Windows Sockets error number in code().
//
// The text is kept with its length: what the user typed goes into some
// messages, and a NUL byte in it must reach the box rather than end the text
// there, as what()'s C string would.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string &message, std::string className = "Exception",
                       int code = 0)
        : std::runtime_error(message),
          message_(message),
          className_(std::move(className)),
          code_(code)
    {
    }

    const std::string &Message() const { return message_; }
    const std::string &ClassName() const { return className_; }
    int code() const { return code_; }

private:
    std::string message_;
    std::string className_;
    int code_;
};

// The whole text of any error: an Exception's message with its full length,
// what() for the errors of the standard library and the toolkit.
inline std::string MessageOf(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const Exception *>(&error)) return known->Message();
    return error.what();
}
