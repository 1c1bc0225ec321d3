#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The window's controls as the form and its handlers see them: small faces
// with no toolkit type in sight. Each toolkit has a kit that defines these
// members over its own controls (ui/qt over Qt widgets, ui/win32 over the
// system's window classes, tests/support over plain fakes); the build links
// exactly one. Every text is UTF-8.
//
// A control is created with its owner, the form, at its place within the
// form (bounds; an empty one for a control placed later), enabled or not,
// and lives until the form deletes it; the form deletes its controls before
// itself.

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TRect &) const = default;
};

enum class TColor { WindowText, Maroon };

// "MS Sans Serif" at a height in pixels, or the stand-in the platform has.
struct TFont {
    int Height = 11;
    bool Bold = false;
    TColor Color = TColor::WindowText;
    bool operator==(const TFont &) const = default;
};

class TForm;

class TControl {
public:
    struct Native;  // the kit's own control, defined by the kit

    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;
    virtual ~TControl();

    std::string Name;
    // A number for the program's own use: 99 marks the command controls.
    int Tag = 0;

    TRect Bounds() const;
    void SetBounds(const TRect &bounds);
    bool Enabled() const;
    // A disabled control takes no focus and no input. Disabling the control
    // that has the focus hands the focus to the form itself, so no control
    // shows it until the next Tab or click.
    void SetEnabled(bool enabled);
    bool Focused() const;
    void SetFont(const TFont &font);

    Native &native() const { return *native_; }

protected:
    explicit TControl(std::unique_ptr<Native> native);

private:
    std::unique_ptr<Native> native_;
};

// A text that takes no focus and no input; drawn engraved while disabled.
class TLabel : public TControl {
public:
    TLabel(TForm &owner, std::string_view caption, const TRect &bounds = {}, bool enabled = true);
    std::string Caption() const;
    // Sizes the label to its text in the form's font.
    void AutoSize();
    // The control the label names: assistive technologies read the label's
    // caption as that control's name.
    void SetFocusControl(TControl &control);
};

// A lowered box frame that only decorates.
class TBevel : public TControl {
public:
    explicit TBevel(TForm &owner, const TRect &bounds = {}, bool enabled = true);
};

// A single-line edit field that takes any text, with no length limit.
class TEdit : public TControl {
public:
    TEdit(TForm &owner, std::string_view text, const TRect &bounds = {}, bool enabled = true);
    std::string Text() const;
    void SetText(std::string_view text);
};

// A push button. Enter clicks it only while it has the focus; the arrow
// keys move the focus to the next or previous enabled control in tab order.
class TButton : public TControl {
public:
    TButton(TForm &owner, std::string_view caption, const TRect &bounds = {}, bool enabled = true);
    std::string Caption() const;

    // The start of a click (a press of the mouse, a key or an assistive
    // technology); a kit whose controls report only whole clicks never
    // raises it.
    std::function<void()> OnPress;
    std::function<void()> OnClick;
};

// An edit field with a drop-down list of items in their stored order, which
// completes what the user types from its items, ignoring letter case.
class TComboBox : public TControl {
public:
    explicit TComboBox(TForm &owner, const TRect &bounds = {}, bool enabled = true);
    void AddItem(std::string_view item);
    int Count() const;
    std::string Item(int position) const;
    // The selected position, -1 when none is.
    int ItemIndex() const;
    void SetItemIndex(int position);
    // The edit field's text.
    std::string Text() const;
    void SetText(std::string_view text);
    void SetItemHeight(int pixels);
};

// A single-selection list of text lines, each cut at its first NUL
// character. Long lines are cut at the right edge; a vertical scroll bar
// shows when the lines exceed the height.
class TListBox : public TControl {
public:
    explicit TListBox(TForm &owner, const TRect &bounds = {}, bool enabled = true);
    // Fails with "Unable to insert a line" when the list can take no more.
    void InsertAtTop(std::string_view line);
    void Clear();
    int Count() const;
    std::string Line(int position) const;
    // The selected line, -1 when none is.
    int ItemIndex() const;
    void SetItemIndex(int position);
    void SetItemHeight(int pixels);
};

// The window the controls live in. The form derived from it creates its
// controls and wires their events; the kit shows the window, runs its input
// and keeps it alive while a handler waits on the network.
class TForm {
public:
    struct Native;

    TForm();
    TForm(const TForm &) = delete;
    TForm &operator=(const TForm &) = delete;
    virtual ~TForm();

    void SetCaption(std::string_view caption);
    std::string Caption() const;
    // Where the window opens and how big it is, frame included.
    void SetOuterBounds(const TRect &bounds);
    // The font every control uses unless it is given its own.
    void SetFont(const TFont &font);
    TFont Font() const;
    // How tall the text of "MS Sans Serif" 8 points is on this screen: 13
    // pixels at 96 dots per inch. The layout scales by it.
    int TextHeight() const;
    // The order Tab moves the focus in; it wraps around. When the window is
    // first shown the first of them has the focus, an edit field with its
    // whole text selected.
    void SetTabOrder(const std::vector<TControl *> &order);

    // The wait while a handler's network call blocks: the window paints and
    // can be closed, every other input to it is dropped. The exit button's
    // click still arrives (as a click of exitButton) so that it can end the
    // wait through RequestEnd.
    void SetWaitExitButton(TButton &exitButton);
    // The TCP client's wait hook: handles what the event queue holds, the
    // window's input dropped. False once the program is to end.
    bool KeepWaiting();
    // The wait in progress, or the next one, ends, and the program with it.
    void RequestEnd();
    // Run after each handler: drops the input that came during its wait and
    // gives the pointer back its usual shape.
    void AfterHandler();

    Native &native() const { return *native_; }

private:
    std::unique_ptr<Native> native_;
};

// A failure shown to the user: a modal box captioned with the application
// title, no icon, one OK button. Returns when the user has closed it.
void ShowMessage(std::string_view text);

// Asks the application to end: posts a quit request and returns at once, so
// messages already queued are still handled first.
void TerminateApplication();
