#pragma once

#include <cstdint>
#include <future>
#include <string>

// The system's blocking name lookup (SocketApi::LookupIPv4) run on a thread
// of its own, so that the caller can wait for it in slices and give it up.
// A lookup that is given up is left to finish alone: its thread owns what
// it works on (a copy of the host text and the slot for its outcome) and
// frees it when the lookup ends, so nothing outlives it and nothing waits
// for it.
class BackgroundLookup {
public:
    explicit BackgroundLookup(const std::u16string &host);

    // Waits up to ms milliseconds; true once the lookup has ended.
    bool WaitFor(int ms);
    // Once WaitFor has said so: 0 with the first address found, in network
    // byte order, or the lookup's Windows Sockets error number.
    int Result(std::uint32_t &address);

private:
    struct Outcome {
        int error = 0;
        std::uint32_t address = 0;
    };

    std::future<Outcome> outcome_;
};
