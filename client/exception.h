#pragma once

#include <stdexcept>
#include <string>

// The one error type of the program. Every failure carries the text the user
// will read; the class name is kept for the start-up error box, which names it.
// Socket errors also carry their Windows Sockets error number in code().
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string &message, std::string className = "Exception",
                       int code = 0)
        : std::runtime_error(message), className_(std::move(className)), code_(code)
    {
    }

    std::string Message() const { return what(); }
    const std::string &ClassName() const { return className_; }
    int code() const { return code_; }

private:
    std::string className_;
    int code_;
};
