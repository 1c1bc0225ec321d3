#pragma once

#include <QLineEdit>
#include <QString>

#include "fMain.h"
#include "linelistview.h"
#include "qtbevel.h"
#include "qtbutton.h"
#include "qtcombobox.h"
#include "qtformwindow.h"
#include "qtkit.h"
#include "qtlabel.h"

// The main window's components as the Qt widgets that draw them, for tests
// that drive the real widgets as a person would.
struct FormWidgets {
    explicit FormWidgets(const TfrmMain &form)
        : form(form),
          window(Window(form)),
          Label1(Widget(*form.Label1)),
          Label2(Widget(*form.Label2)),
          Label3(Widget(*form.Label3)),
          Bevel1(Widget(*form.Bevel1)),
          Label4(Widget(*form.Label4)),
          Label5(Widget(*form.Label5)),
          edtHost(Widget(*form.edtHost)),
          edtPort(Widget(*form.edtPort)),
          btnConnect(Widget(*form.btnConnect)),
          btnDisconnect(Widget(*form.btnDisconnect)),
          cboCommands(Widget(*form.cboCommands)),
          lbCommunication(Widget(*form.lbCommunication)),
          btnExit(Widget(*form.btnExit)),
          btnSendCommand(Widget(*form.btnSendCommand))
    {
    }

    // The widget of the component with that name; nullptr when none has it.
    QWidget *Named(const QString &name) const
    {
        for (TControl *component : form.Components()) {
            if (QString::fromStdString(component->Name) == name) return Widget(*component);
        }
        return nullptr;
    }
    // The name of the component a widget belongs to (an edit field inside a
    // combo box belongs to the combo box); empty for any other widget.
    QString NameOf(const QWidget *widget) const
    {
        for (TControl *component : form.Components()) {
            const QWidget *own = Widget(*component);
            if (widget && (widget == own || own->isAncestorOf(widget)))
                return QString::fromStdString(component->Name);
        }
        return {};
    }

    const TfrmMain &form;
    QtFormWindow *window;
    QtLabel *Label1;
    QtLabel *Label2;
    QtLabel *Label3;
    QtBevel *Bevel1;
    QtLabel *Label4;
    QtLabel *Label5;
    QLineEdit *edtHost;
    QLineEdit *edtPort;
    QtButton *btnConnect;
    QtButton *btnDisconnect;
    QtComboBox *cboCommands;
    LineListView *lbCommunication;
    QtButton *btnExit;
    QtButton *btnSendCommand;
};
