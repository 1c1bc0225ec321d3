#pragma once

#include <cstdint>
#include <functional>
#include <map>

// The one place where the window's events become handler calls, and where
// it is decided that handlers run one at a time. Every click of the
// window's buttons passes Click, whatever brought it: the mouse, a key, an
// assistive technology's press, a timer or a queued call. While a handler
// runs, with everything it waits on or shows, no other handler starts: a
// click that comes meanwhile is dropped. So is a click whose press came
// meanwhile, or before the last handler started, which ends only later (an
// assistive press clicks a moment after it is made): nothing the user did
// during a handler runs once it is over.
//
// Buttons are known by their faces (controls.h), so the gate serves any
// window kit.
class TButton;

class HandlerGate {
public:
    // The start of a button's click: a mouse or key press, or an assistive
    // press. A kit whose controls report only whole clicks never calls it.
    void Press(const TButton *button);
    // The end of a button's click: runs handler unless a handler is running
    // or the click's press is stale. Returns whether it ran.
    bool Click(const TButton *button, const std::function<void()> &handler);
    bool Busy() const { return running_; }

private:
    bool running_ = false;
    std::uint64_t started_ = 0;  // handlers started so far
    // For each button with a press that has not yet clicked: how many
    // handlers had started when it was pressed, or a mark that no count
    // reaches when a handler was running then.
    std::map<const TButton *, std::uint64_t> presses_;
};
