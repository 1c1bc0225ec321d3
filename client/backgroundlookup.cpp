#include "backgroundlookup.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "socketapi.h"

BackgroundLookup::BackgroundLookup(const std::u16string &host)
{
    const auto lookUp = [host](std::promise<Outcome> done) {
        Outcome outcome;
        outcome.error = SocketApi::LookupIPv4(host, outcome.address);
        done.set_value(outcome);
    };
    // The thread begins its lookup only once it has been detached, so it
    // never ends before its detach. The threads library of mingw-w64
    // (winpthreads, linked in) hands the record of a thread that has already
    // ended back to its pool when that thread is detached, while the ending
    // thread may still write through it: the next thread made can then lose
    // its start routine, and never run (a connect that waits for ever) or
    // run from address 0.
    const auto onceDetached = [lookUp](std::future<void> detached, std::promise<Outcome> done) {
        detached.wait();
        lookUp(std::move(done));
    };
    std::promise<void> detached;
    std::promise<Outcome> done;
    outcome_ = done.get_future();
    std::thread thread;
    try {
        thread = std::thread(onceDetached, detached.get_future(), std::move(done));
    } catch (const std::system_error &) {
        // No thread to be had: look up on the caller's thread, which then
        // cannot leave the lookup until it ends.
        std::promise<Outcome> here;
        outcome_ = here.get_future();
        lookUp(std::move(here));
        return;
    }
    // A thread just made, which cannot have ended yet, detaches.
    thread.detach();
    detached.set_value();
}

bool BackgroundLookup::WaitFor(int ms)
{
    return outcome_.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

int BackgroundLookup::Result(std::uint32_t &address)
{
    const Outcome outcome = outcome_.get();
    if (outcome.error == 0) address = outcome.address;
    return outcome.error;
}
