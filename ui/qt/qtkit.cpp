// The control faces over Qt widgets. Each control is a child widget of its
// form's window and is deleted with its face; the window goes with the form.

#include "qtkit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <limits>

#include "legacyfont.h"
#include "linelistview.h"
#include "networkwait.h"
#include "qtbevel.h"
#include "qtbutton.h"
#include "qtcombobox.h"
#include "qtformwindow.h"
#include "qtlabel.h"

// The widget has two possible deleters, the face and the parent window. The QPointer turns null
// when the window deletes it first, while owner is a plain pointer, so the form must still exist
// whenever Focused or SetEnabled is called.
struct TControl::Native {
    TForm *owner;
    QPointer<QWidget> widget;
};

// The window is held by value and so dies with this struct, taking its remaining child widgets and
// the wait object with it. The wait stays null until SetWaitExitButton runs.
struct TForm::Native {
    QtFormWindow window;
    TFont font;
    NetworkWait *wait = nullptr;  // a child of the window
};

namespace {

const QColor kMaroon(0x80, 0x00, 0x00);

// The length is passed along because a string_view need not end in a NUL. FromQt goes the other
// way, also in UTF-8.
QString ToQt(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQt(const QString &text) { return text.toStdString(); }

// A new control's kit part: its widget, made as a child of the owner's
// window, at its bounds unless they are empty, enabled or not.
template <typename W, typename... Args>
std::unique_ptr<TControl::Native> Make(TForm &owner, const TRect &bounds, bool enabled,
                                       Args &&...args)
{
    // The parent goes last, after the forwarded arguments, so a widget class used here needs a
    // constructor that takes its parent as the final parameter.
    auto *widget = new W(std::forward<Args>(args)..., Window(owner));
    if (bounds != TRect{})
        widget->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    if (!enabled) widget->setEnabled(false);
    return std::make_unique<TControl::Native>(TControl::Native{&owner, widget});
}

// The cast is unchecked: W must be the class the control's constructor gave to Make, or a base of
// it, as QLineEdit is for the UnlimitedEdit of a TEdit. The result is null once the widget is
// gone.
template <typename W>
W *As(const TControl &control)
{
    return static_cast<W *>(control.native().widget.data());
}

// The font's colour is set only where it differs from the one the widget
// already has, so a control in the window's colours keeps inheriting them.
void ApplyFont(QWidget &widget, const TFont &font)
{
    widget.setFont(LegacyFont::MsSansSerif(font.Height, font.Bold));
    const QColor colour = font.Color == TColor::Maroon
                              ? kMaroon
                              : QApplication::palette(&widget).color(QPalette::WindowText);
    // A label that was Maroon and gets another colour still has 800000 in its palette, which
    // differs from the application's text colour, so that colour is written back. A label that
    // never was Maroon normally matches and returns here.
    if (widget.palette().color(QPalette::WindowText) == colour) return;
    // Working on a copy of the widget's palette leaves its other colour roles as they are.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

}  // namespace

// The overload follows the static type of the argument: a TLabel gives its QtLabel, but the same
// label passed as a TControl gives a plain QWidget.
QWidget *Widget(const TControl &control) { return control.native().widget.data(); }
QtLabel *Widget(const TLabel &label) { return As<QtLabel>(label); }
QtBevel *Widget(const TBevel &bevel) { return As<QtBevel>(bevel); }
QLineEdit *Widget(const TEdit &edit) { return As<QLineEdit>(edit); }
QtButton *Widget(const TButton &button) { return As<QtButton>(button); }
QtComboBox *Widget(const TComboBox &comboBox) { return As<QtComboBox>(comboBox); }
LineListView *Widget(const TListBox &listBox) { return As<LineListView>(listBox); }
QtFormWindow *Window(const TForm &form) { return &form.native().window; }

// --- TControl ---

TControl::TControl(std::unique_ptr<Native> native) : native_(std::move(native)) {}

// Deleting the widget also takes it off the window's list of children, so the window does not
// delete it again. If the window went first, the pointer is null and the delete does nothing.
TControl::~TControl() { delete native_->widget.data(); }

TRect TControl::Bounds() const
{
    const QRect r = native_->widget->geometry();
    return {r.left(), r.top(), r.width(), r.height()};
}

void TControl::SetBounds(const TRect &bounds)
{
    native_->widget->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

bool TControl::Enabled() const { return native_->widget->isEnabled(); }

void TControl::SetEnabled(bool enabled)
{
    QWidget *const widget = native_->widget;
    QWidget *const window = Window(*native_->owner);
    // The focus leaves a control as it is disabled for the window itself,
    // not for the next control the toolkit would pick.
    if (!enabled && Focused()) window->setFocus(Qt::OtherFocusReason);
    // This comes after the focus check, because Qt moves the focus away from a widget while
    // disabling it and Focused() would then answer false.
    widget->setEnabled(enabled);
}

bool TControl::Focused() const
{
    // This is the window's own record of its focus widget, which it keeps while another window is
    // active, so a control can count as focused in an inactive window.
    QWidget *const focus = Window(*native_->owner)->focusWidget();
    QWidget *const widget = native_->widget;
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

void TControl::SetFont(const TFont &font) { ApplyFont(*native_->widget, font); }

// --- TLabel, TBevel, TEdit ---

TLabel::TLabel(TForm &owner, std::string_view caption, const TRect &bounds, bool enabled)
    : TControl(Make<QtLabel>(owner, bounds, enabled, ToQt(caption)))
{
}

std::string TLabel::Caption() const { return FromQt(Widget(*this)->text()); }

void TLabel::AutoSize()
{
    const TForm &owner = *native().owner;
    QtLabel *label = Widget(*this);
    // The text is measured in the form's font, not the label's own, so the form's font has to be
    // set before this call. The top left corner stays in place.
    label->resize(LegacyFont::TextExtent(label->text(), Window(owner)->font(), owner.TextHeight()));
}

void TLabel::SetFocusControl(TControl &control)
{
    QWidget *target = ::Widget(control);
    // The name is a copy of the caption as it stands now, taken for screen readers; the buddy link
    // is what lets a mnemonic in the label move the focus to the control.
    target->setAccessibleName(Widget(*this)->text());
    Widget(*this)->setBuddy(target);
}

TBevel::TBevel(TForm &owner, const TRect &bounds, bool enabled)
    : TControl(Make<QtBevel>(owner, bounds, enabled))
{
}

namespace {

// An edit field that takes any text: the toolkit's default cap of 32,767
// characters would cut a longer text without a word.
class UnlimitedEdit : public QLineEdit {
public:
    UnlimitedEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent)
    {
        setMaxLength(std::numeric_limits<int>::max());
    }
};

}  // namespace

TEdit::TEdit(TForm &owner, std::string_view text, const TRect &bounds, bool enabled)
    : TControl(Make<UnlimitedEdit>(owner, bounds, enabled, ToQt(text)))
{
}

std::string TEdit::Text() const { return FromQt(Widget(*this)->text()); }

void TEdit::SetText(std::string_view text) { Widget(*this)->setText(ToQt(text)); }

// --- TButton ---

TButton::TButton(TForm &owner, std::string_view caption, const TRect &bounds, bool enabled)
    : TControl(Make<QtButton>(owner, bounds, enabled, ToQt(caption)))
{
    QtButton *button = Widget(*this);
    // Both handlers are looked up when the signal arrives, so they may be assigned after
    // construction, and an empty one is skipped. Because the button is the connection's context,
    // the captured pointer is not used after the widget is deleted. A click made by the keyboard's
    // Enter also emits pressed first, so OnPress runs before OnClick.
    QObject::connect(button, &QAbstractButton::pressed, button, [this] {
        if (OnPress) OnPress();
    });
    QObject::connect(button, &QAbstractButton::clicked, button, [this] {
        if (OnClick) OnClick();
    });
}

std::string TButton::Caption() const { return FromQt(Widget(*this)->text()); }

// --- TComboBox ---

TComboBox::TComboBox(TForm &owner, const TRect &bounds, bool enabled)
    : TControl(Make<QtComboBox>(owner, bounds, enabled))
{
}

// Qt makes the first item added to an empty combo box current, so ItemIndex goes from -1 to 0 and
// the field shows that item.
void TComboBox::AddItem(std::string_view item) { Widget(*this)->addItem(ToQt(item)); }

int TComboBox::Count() const { return Widget(*this)->count(); }

// A position outside the list gives an empty string.
std::string TComboBox::Item(int position) const
{
    return FromQt(Widget(*this)->itemText(position));
}

int TComboBox::ItemIndex() const { return Widget(*this)->currentIndex(); }

void TComboBox::SetItemIndex(int position) { Widget(*this)->setCurrentIndex(position); }

std::string TComboBox::Text() const { return FromQt(Widget(*this)->currentText()); }

// Only the field's text changes, the current index stays, so Text and the item at ItemIndex may
// differ afterwards.
void TComboBox::SetText(std::string_view text) { Widget(*this)->setEditText(ToQt(text)); }

void TComboBox::SetItemHeight(int pixels) { Widget(*this)->SetItemHeight(pixels); }

// --- TListBox ---

TListBox::TListBox(TForm &owner, const TRect &bounds, bool enabled)
    : TControl(Make<LineListView>(owner, bounds, enabled))
{
}

void TListBox::InsertAtTop(std::string_view line) { Widget(*this)->InsertAtTop(ToQt(line)); }

void TListBox::Clear() { Widget(*this)->Clear(); }

int TListBox::Count() const { return Widget(*this)->count(); }

std::string TListBox::Line(int position) const { return FromQt(Widget(*this)->Line(position)); }

int TListBox::ItemIndex() const { return Widget(*this)->ItemIndex(); }

void TListBox::SetItemIndex(int position) { Widget(*this)->SetItemIndex(position); }

void TListBox::SetItemHeight(int pixels) { Widget(*this)->SetItemHeight(pixels); }

// --- TForm ---

TForm::TForm() : native_(std::make_unique<Native>()) {}

TForm::~TForm() = default;

void TForm::SetCaption(std::string_view caption) { native_->window.setWindowTitle(ToQt(caption)); }

std::string TForm::Caption() const { return FromQt(native_->window.windowTitle()); }

void TForm::SetOuterBounds(const TRect &bounds)
{
    native_->window.SetOuterBounds(QRect(bounds.Left, bounds.Top, bounds.Width, bounds.Height));
}

void TForm::SetFont(const TFont &font)
{
    // The font is kept as given, since Font() could not read it back from the window's QFont.
    // Controls without a font of their own inherit the window's.
    native_->font = font;
    ApplyFont(native_->window, font);
}

TFont TForm::Font() const { return native_->font; }

int TForm::TextHeight() const { return LegacyFont::ScreenTextHeight(&native_->window); }

void TForm::SetTabOrder(const std::vector<TControl *> &order)
{
    // Each call places the second widget right behind the first, so the pairs must run front to
    // back: for a, b, c they are (a, b) and (b, c). With fewer than two controls the loop makes no
    // call.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(::Widget(*order[i - 1]), ::Widget(*order[i]));
    // With an empty order the window gets null and leaves the focus alone when first shown.
    native_->window.SetFirstInTabOrder(order.empty() ? nullptr : ::Widget(*order.front()));
}

// Must run before KeepWaiting, RequestEnd or AfterHandler, which use the wait object without
// checking for null. The window owns that object as its parent.
void TForm::SetWaitExitButton(TButton &exitButton)
{
    native_->wait = new NetworkWait(&native_->window, Widget(exitButton));
}

bool TForm::KeepWaiting() { return native_->wait->KeepWaiting(); }

void TForm::RequestEnd() { native_->wait->RequestEnd(); }

void TForm::AfterHandler() { native_->wait->AfterHandler(); }

// Returns at once: the quit runs only when control is back in the event loop, so the calling
// handler finishes first.
void TerminateApplication()
{
    // Posted, so that messages already queued are still handled first.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
