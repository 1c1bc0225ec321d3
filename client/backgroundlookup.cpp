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
    std::promise<Outcome> done;
    outcome_ = done.get_future();
    try {
        std::thread(lookUp, std::move(done)).detach();
    } catch (const std::system_error &) {
        // No thread to be had: look up on the caller's thread, which then
        // cannot leave the lookup until it ends.
        std::promise<Outcome> here;
        outcome_ = here.get_future();
        lookUp(std::move(here));
    }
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
