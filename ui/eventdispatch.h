#pragma once

#include <exception>
#include <functional>

// Receives an error that escaped a handler of the window's events.
using ErrorHandler = std::function<void(const std::exception &)>;

// Runs handler. An error that escapes it must not unwind through the
// toolkit's event delivery, so it stops here and goes to onError; the event
// loop then goes on. This is the one catch for such errors: around each of
// the window's handlers, and as each kit's last stop for any other event
// (the Windows kit's control events, the Qt shell's notify). Without an
// onError the error is written to standard error. An abandoned network
// operation ends here silently.
void DispatchEvent(const std::function<void()> &handler, const ErrorHandler &onError);
