/*
 * Keeps a form's controls as plain records: a setter writes into the control's Native and a getter
 * reads the same field back. The control constructors build that Native with At and pass it to
 * TControl, which also enters the control in liveControls, the list ShowMessage walks to note
 * enabled states. What the form does beyond its controls, such as showing a box or ending the
 * program, lands in the FakeKit records. None of this shared state is locked, so the form and the
 * test must run on one thread.
 */
#include "fakekit.h"

#include <algorithm>

#include "exception.h"

namespace {

// The controls alive now, in creation order: a message box notes their
// enabled states.
std::vector<const TControl *> liveControls;

}  // namespace

// Leaves liveControls alone, because a control that is still alive must find itself there when it
// is destroyed. A form that outlives this call adds its destruction entries to the new record, so
// destroy it first.
void FakeKit::Reset()
{
    textHeight = 13;
    listCapacity = INT_MAX;
    keepWaiting = true;
    duringWait = nullptr;
    boxes.clear();
    quits = 0;
    destructions.clear();
}

TControl::TControl(std::unique_ptr<Native> native) : native_(std::move(native))
{
    liveControls.push_back(this);
}

// The erase needs the control to be in the list, since erasing the end iterator is undefined; the
// constructor's push_back provides for that.
TControl::~TControl()
{
    FakeKit::destructions.push_back("destroyed " + Name);
    liveControls.erase(std::find(liveControls.begin(), liveControls.end(), this));
}

TRect TControl::Bounds() const { return native_->bounds; }
void TControl::SetBounds(const TRect &bounds) { native_->bounds = bounds; }
bool TControl::Enabled() const { return native_->enabled; }

// Disabling takes the focus away, and enabling again does not give it back.
void TControl::SetEnabled(bool enabled)
{
    native_->enabled = enabled;
    if (!enabled) native_->focused = false;
}

bool TControl::Focused() const { return native_->focused; }

void TControl::SetFont(const TFont &font)
{
    native_->font = font;
    native_->ownFont = true;
}

namespace {

// Fields not passed in keep Native's defaults, so a new control has no focus and no selected item
// (itemIndex -1).
std::unique_ptr<TControl::Native> At(const TRect &bounds, bool enabled, std::string_view text = {})
{
    auto native = std::make_unique<TControl::Native>();
    native->bounds = bounds;
    native->enabled = enabled;
    native->text = text;
    return native;
}

}  // namespace

TLabel::TLabel(TForm &, std::string_view caption, const TRect &bounds, bool enabled)
    : TControl(At(bounds, enabled, caption))
{
}
std::string TLabel::Caption() const { return native().text; }
void TLabel::AutoSize() { native().autoSized = true; }
void TLabel::SetFocusControl(TControl &control) { native().focusControl = &control; }

TBevel::TBevel(TForm &, const TRect &bounds, bool enabled) : TControl(At(bounds, enabled)) {}

TEdit::TEdit(TForm &, std::string_view text, const TRect &bounds, bool enabled)
    : TControl(At(bounds, enabled, text))
{
}
std::string TEdit::Text() const { return native().text; }
void TEdit::SetText(std::string_view text) { native().text = text; }

TButton::TButton(TForm &, std::string_view caption, const TRect &bounds, bool enabled)
    : TControl(At(bounds, enabled, caption))
{
}
std::string TButton::Caption() const { return native().text; }

TComboBox::TComboBox(TForm &, const TRect &bounds, bool enabled) : TControl(At(bounds, enabled)) {}
void TComboBox::AddItem(std::string_view item) { native().items.emplace_back(item); }
int TComboBox::Count() const { return static_cast<int>(native().items.size()); }
// A position outside the list throws std::out_of_range; so does -1, which becomes a huge unsigned
// index.
std::string TComboBox::Item(int position) const { return native().items.at(position); }
int TComboBox::ItemIndex() const { return native().itemIndex; }
// Moves the index alone: Text keeps its old value until SetText is called.
void TComboBox::SetItemIndex(int position) { native().itemIndex = position; }
std::string TComboBox::Text() const { return native().text; }
void TComboBox::SetText(std::string_view text) { native().text = text; }
void TComboBox::SetItemHeight(int pixels) { native().itemHeight = pixels; }

TListBox::TListBox(TForm &, const TRect &bounds, bool enabled) : TControl(At(bounds, enabled)) {}

// The capacity is checked before the list changes, so a failed insert leaves the lines as they
// were: with a capacity of 1 the first line goes in and the second throws. The line "ab", NUL,
// "cd" is kept as "ab".
void TListBox::InsertAtTop(std::string_view line)
{
    if (Count() >= FakeKit::listCapacity)
        throw Exception("Unable to insert a line", "EOutOfResources");
    // A line is kept up to its first NUL, as a list control shows it.
    native().items.emplace(native().items.begin(), line.substr(0, line.find('\0')));
}

void TListBox::Clear() { native().items.clear(); }
int TListBox::Count() const { return static_cast<int>(native().items.size()); }
std::string TListBox::Line(int position) const { return native().items.at(position); }
int TListBox::ItemIndex() const { return native().itemIndex; }
void TListBox::SetItemIndex(int position) { native().itemIndex = position; }
void TListBox::SetItemHeight(int pixels) { native().itemHeight = pixels; }

TForm::TForm() : native_(std::make_unique<Native>()) { native_->textHeight = FakeKit::textHeight; }
// Controls that are members of a derived form are destroyed before this base destructor runs, so
// their entries come before the form's.
TForm::~TForm() { FakeKit::destructions.emplace_back("destroyed form"); }

void TForm::SetCaption(std::string_view caption) { native_->caption = caption; }
std::string TForm::Caption() const { return native_->caption; }
void TForm::SetOuterBounds(const TRect &bounds) { native_->outerBounds = bounds; }
void TForm::SetFont(const TFont &font) { native_->font = font; }
TFont TForm::Font() const { return native_->font; }
int TForm::TextHeight() const { return native_->textHeight; }
void TForm::SetTabOrder(const std::vector<TControl *> &order) { native_->tabOrder = order; }
void TForm::SetWaitExitButton(TButton &exitButton) { native_->waitExitButton = &exitButton; }

// The hook runs before the answer is worked out, so a RequestEnd made inside it already makes this
// same call return false.
bool TForm::KeepWaiting()
{
    if (FakeKit::duringWait) FakeKit::duringWait();
    return !native_->endRequested && FakeKit::keepWaiting;
}

void TForm::RequestEnd() { native_->endRequested = true; }
void TForm::AfterHandler() { ++native_->handlersEnded; }

// Returns at once, with no wait for an answer. States are stored by name, so of two live controls
// with the same Name the one created later is kept.
void ShowMessage(std::string_view text)
{
    FakeKit::Box box{std::string(text), {}};
    for (const TControl *control : liveControls) box.enabled[control->Name] = control->Enabled();
    FakeKit::boxes.push_back(std::move(box));
}

void TerminateApplication() { ++FakeKit::quits; }
