#pragma once

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controls.h"

// The control kit of the form's tests: plain objects that only remember
// what the form did to them, with no toolkit and no display. A test reads
// a control's state through its Native, and sets the screen's text height,
// the list's capacity and the network wait through FakeKit before it
// creates the form.

struct TControl::Native {
    TRect bounds;
    bool enabled = true;
    bool focused = false;
    TFont font;
    bool ownFont = false;  // false: the control uses the form's font
    bool autoSized = false;
    std::string text;                // a caption or an edit field's text
    std::vector<std::string> items;  // a combo box's items or a list's lines
    int itemIndex = -1;
    int itemHeight = 0;
    const TControl *focusControl = nullptr;  // the control a label names
};

struct TForm::Native {
    std::string caption;
    TRect outerBounds;
    TFont font;
    int textHeight = 13;
    std::vector<TControl *> tabOrder;
    TButton *waitExitButton = nullptr;
    bool endRequested = false;
    int handlersEnded = 0;  // calls of AfterHandler
};

namespace FakeKit {

// A message box as it was shown: its text, and every live control's
// enabled state (by name) at that moment.
struct Box {
    std::string text;
    std::map<std::string, bool> enabled;
};

// The text height a form takes when it is created.
inline int textHeight = 13;
// How many lines a list takes before InsertAtTop fails.
inline int listCapacity = INT_MAX;
// What KeepWaiting answers while no end was requested.
inline bool keepWaiting = true;
// Run inside every KeepWaiting, as input arriving during a network wait.
inline std::function<void()> duringWait;

inline std::vector<Box> boxes;
inline int quits = 0;  // calls of TerminateApplication
// "destroyed <Name>" for each control, then "destroyed form", in order.
inline std::vector<std::string> destructions;

// Back to the defaults above, every record empty.
void Reset();

// What a mouse click does: the press, then the click. A disabled button
// takes no clicks.
inline void Click(TButton &button)
{
    if (!button.Enabled()) return;
    if (button.OnPress) button.OnPress();
    if (button.OnClick) button.OnClick();
}

}  // namespace FakeKit
