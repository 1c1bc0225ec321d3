#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "eventdispatch.h"

class TfrmMain;

// The window's creation and end, the same in every shell: the shell brings
// only its boxes and its way of showing and hiding a window.

// The caption of the box shown when the program fails to start.
inline constexpr char kStartupErrorCaption[] = "Application Error";

// Creates the window with all its components, runs its FormCreate while it
// is still hidden and points frmMain at it; onUncaughtError receives every
// error that escapes one of its handlers. When that fails, nothing of the
// window is left: showStartupError receives the start-up box's text (the
// error, programFileName and an address in this code) and the answer is
// null; the program then exits with code 1.
std::unique_ptr<TfrmMain> CreateMainForm(
    ErrorHandler onUncaughtError, std::string_view programFileName,
    const std::function<void(const std::string &)> &showStartupError);

// Clears frmMain and destroys the window, once the shell has hidden it: the
// controls in reverse creation order, the TCP component last, which closes
// an open connection silently.
void DestroyMainForm(std::unique_ptr<TfrmMain> &form);
