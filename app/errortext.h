#pragma once

#include <exception>
#include <string>
#include <string_view>

// The texts of the application's two error boxes, shared by every shell.
// Texts are UTF-8.

// The text of the application's error box: the message, with a final period
// when it is not empty and its last character's first byte in code page 936
// is above "." (so nothing is added after ".", a blank or ")").
std::string ErrorBoxText(std::string_view message);
// The text of the application's error box for an error no handler caught:
// its message, as ErrorBoxText gives it.
std::string ErrorBoxText(const std::exception &error);

// The text of the box shown when the program fails to start: the error's
// class, the program file's name, the code address in upper-case hex digits
// as wide as a pointer, and the message with a final "." unless it ends in
// one.
std::string StartupErrorText(std::string_view className, std::string_view moduleName,
                             const void *address, std::string_view message);

// The class name an error box shows: the program's own error class, or
// "Exception" for any other error.
std::string ClassNameOf(const std::exception &error);
