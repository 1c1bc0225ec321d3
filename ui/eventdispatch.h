#pragma once

#include <exception>
#include <functional>

// Every handler of the window's events runs through DispatchEvent. An error
// that escapes a handler must not unwind through the toolkit's event
// delivery, so it stops here and goes to the application's error handler;
// the event loop then goes on.
using ExceptionHandler = std::function<void(const std::exception &)>;

// Installed by the application at start. Without one, an escaping error is
// written to standard error.
void SetExceptionHandler(ExceptionHandler handler);
void HandleException(const std::exception &error);

void DispatchEvent(const std::function<void()> &handler);
