#include "formstart.h"

#include "errortext.h"
#include "exception.h"
#include "fMain.h"
#include "gbktext.h"

namespace {

// A code address inside the function that calls this: the address the call
// returns to, which the start-up box shows to say where the failure was met.
// Kept out of line, so the return address is the caller's, not its caller's.
__attribute__((noinline)) const void *CallerCodeAddress() { return __builtin_return_address(0); }

}  // namespace

std::unique_ptr<TfrmMain> CreateMainForm(
    ErrorHandler onUncaughtError, std::string_view programFileName,
    const std::function<void(const std::string &)> &showStartupError)
{
    try {
        // Every text on the wire goes through the code page 936 converter;
        // without it the client would speak the wrong bytes, so say so now.
        EnsureGbkConverter();
        auto form = std::make_unique<TfrmMain>(std::move(onUncaughtError));
        form->FormCreate();
        frmMain = form.get();
        return form;
    } catch (const std::exception &error) {
        showStartupError(StartupErrorText(ClassNameOf(error), programFileName, CallerCodeAddress(),
                                          MessageOf(error)));
        return nullptr;
    }
}

void DestroyMainForm(std::unique_ptr<TfrmMain> &form)
{
    frmMain = nullptr;
    form.reset();
}
