#pragma once

#include <QApplication>
#include <exception>
#include <memory>

class TfrmMain;

// The application object: the title, the program's icon, the one window and
// the event loop. An error that escapes a handler of the window is shown in
// the application's error box and the event loop goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    // Where no display can be opened, says so on standard error and ends
    // the process with exit code 1.
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // Creates the window (CreateMainForm). When that fails, shows the
    // start-up error box and returns false; the caller then exits with
    // code 1.
    bool CreateForm();
    // Shows the window, runs the event loop, then destroys the window.
    // Returns the exit code.
    int Run();
    // Hides and destroys the window and clears frmMain.
    void DestroyForm();

    // The application's error box for an error no handler caught.
    static void ShowException(const std::exception &error);

    // The last resort for an error that escapes an event outside the
    // window's handlers, which catch their own: the toolkit offers this one
    // place where every event passes, and the error stops there in the same
    // catch (DispatchEvent).
    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::unique_ptr<TfrmMain> form_;
};
