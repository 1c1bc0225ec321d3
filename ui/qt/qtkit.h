#pragma once

#include "controls.h"

class QLineEdit;
class QWidget;
class LineListView;
class QtBevel;
class QtButton;
class QtComboBox;
class QtFormWindow;
class QtLabel;

// The Qt widget behind each control face, and a form's window, for the
// application shell and for tests that drive the real widgets.
QWidget *Widget(const TControl &control);
QtLabel *Widget(const TLabel &label);
QtBevel *Widget(const TBevel &bevel);
QLineEdit *Widget(const TEdit &edit);
QtButton *Widget(const TButton &button);
QtComboBox *Widget(const TComboBox &comboBox);
LineListView *Widget(const TListBox &listBox);
QtFormWindow *Window(const TForm &form);
