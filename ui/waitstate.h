#pragma once

// The state of the window's wait while one of its handlers waits on the
// network, and when each step of it happens; the kit that drives it does
// the steps in its toolkit. The TCP client calls KeepWaiting every slice of
// a wait. The pointer shows the wait from the first slice until the handler
// has returned; each slice handles what the event queue holds, the window's
// input dropped, until the program is to end; after a handler that waited,
// the input that came in after the last slice is dropped too, so nothing the
// user did meanwhile runs once the exchange is over.
class WaitState {
public:
    // The steps, in the kit's toolkit.
    class Toolkit {
    public:
        Toolkit(const Toolkit &) = delete;
        Toolkit &operator=(const Toolkit &) = delete;

        virtual void ShowWaitCursor() = 0;
        virtual void RestoreCursor() = 0;
        // Handles what the event queue holds, dropping the window's input.
        // A request to end met there (the window's close, the event loop's
        // quit) is passed on through NoteEndRequested.
        virtual void HandleEventsDroppingInput() = 0;
        // Tells the event loop to end as soon as the handler has unwound.
        // Asked again once it has been asked, it changes nothing.
        virtual void QuitEventLoop() = 0;

    protected:
        Toolkit() = default;
        ~Toolkit() = default;
    };

    explicit WaitState(Toolkit &toolkit) : toolkit_(toolkit) {}

    // One slice of a wait. False once the program is to end; the event loop
    // has then been told to quit.
    bool KeepWaiting();
    // The exit button was clicked while a handler ran: the wait in progress,
    // or the next one, ends, and so does the program.
    void RequestEnd();
    // The kit met a request to end while it handled events.
    void NoteEndRequested() { endRequested_ = true; }
    // Run after each handler: when it waited, drops the input that came in
    // meanwhile and gives the pointer back its usual shape.
    void AfterHandler();

    // A handler is waiting or has waited and not yet returned.
    bool Waited() const { return waited_; }
    bool EndRequested() const { return endRequested_; }

private:
    Toolkit &toolkit_;
    bool waited_ = false;
    bool endRequested_ = false;
};
