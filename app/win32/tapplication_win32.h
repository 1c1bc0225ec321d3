#pragma once

#include <windows.h>

#include <exception>
#include <memory>

class TfrmMain;

// The application object of the Windows program: the title, the
// application's own window, the one form and the message loop. The
// application's window is never seen itself (it has no size): it bears the
// task-bar entry with the title and the icon, owns the form, takes it into
// the task bar and brings it back. An error that escapes a handler of the
// form is shown in the application's error box and the loop goes on.
class TApplication {
public:
    // The title from the program file's name, and the application's window.
    TApplication();
    // Destroys the form, if any, then the application's window.
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // Creates the form (CreateMainForm). When that fails, shows the start-up
    // error box, modal to the whole task, and returns false; the caller then
    // exits with code 1.
    bool CreateForm();
    // Shows the application as the process was asked to start, runs the
    // message loop until the program ends, then destroys the form. Returns
    // the exit code.
    int Run(int showCommand);
    // The show request the process was started with: SW_SHOWMAXIMIZED opens
    // the form maximized, SW_SHOWMINNOACTIVE starts the application
    // minimized to its task-bar entry, any other shows it normally.
    void Show(int showCommand);
    // Hides and destroys the form and clears frmMain.
    void DestroyForm();

    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void ShowException(const std::exception &error) const;
    void ActivateForm() const;
    void FollowApplication(WPARAM sizeType);

    HWND window_ = nullptr;
    HWND formWindow_ = nullptr;  // while the form exists
    bool formHiddenWithApplication_ = false;
    std::unique_ptr<TfrmMain> form_;
};
