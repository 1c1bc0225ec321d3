#include "fakesocketapi.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "exception.h"
#include "socketapi.h"
#include "wsaerrors.h"

namespace {

struct State {
    std::string startupFailure;
    std::map<FakeSocketApi::Call, int> errors;
    bool readable = true;
    int connectWaits = -1;  // -1: connects complete at once
    std::deque<FakeSocketApi::Chunk> script;
    std::size_t sendLimit = 0;
    int blockedSends = 0;
    // A view, not a copy: the block given to FeedForever must stay alive as long as receives are
    // served from it.
    std::string_view forever;
    std::size_t foreverPos = 0;
    // Handles count up and are not reused until Reset, so a call on a closed handle cannot be
    // mistaken for one on a newer connection.
    long long nextHandle = 3;
    FakeSocketApi::Counters counters;
};

State &S()
{
    static State state;
    return state;
}

// The lookups, which may run on the component's lookup thread: apart from
// the rest, under a lock of their own.
struct Lookups {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int started = 0;
    int ended = 0;
    std::u16string lastHost;
};

Lookups &L()
{
    static Lookups lookups;
    return lookups;
}

// The counts run on from the last Reset, so waiting for a second lookup takes atLeast 2. A lookup
// that got there before the wait began is seen at once, and false means the limit passed first.
bool WaitForLookups(const int Lookups::*count, int atLeast, std::chrono::milliseconds limit)
{
    std::unique_lock lock(L().mutex);
    return L().changed.wait_for(lock, limit, [&] { return L().*count >= atLeast; });
}

// Counts a call on a handle that is not open (never opened, or closed).
void CheckOpen(SocketHandle s)
{
    // The call still goes ahead; a test finds the misuse in badUses afterwards.
    if (S().counters.open.count(s) == 0) ++S().counters.badUses;
}

// A code stays set after it is reported, so later calls of that kind fail too until it is set to 0
// or Reset.
int ErrorOf(FakeSocketApi::Call call)
{
    const auto it = S().errors.find(call);
    return it == S().errors.end() ? 0 : it->second;
}

// Serves one receive from the endless block.
std::size_t ReceiveForever(char *data, std::size_t len)
{
    State &s = S();
    // A receive stops at the block's end instead of wrapping: with the block "abc" and len 2 it
    // gives "ab", then "c", then "ab" again. The block must not be empty, which Receive checks
    // before coming here.
    const std::size_t n = std::min(len, s.forever.size() - s.foreverPos);
    std::memcpy(data, s.forever.data() + s.foreverPos, n);
    s.foreverPos = (s.foreverPos + n) % s.forever.size();
    return n;
}

// Serves one receive from the script: 0 bytes is the peer's close.
int ReceiveScripted(char *data, std::size_t len, std::size_t &received)
{
    auto &script = S().script;
    received = 0;
    if (script.empty()) return 0;
    FakeSocketApi::Chunk &chunk = script.front();
    if (chunk.error != 0 || chunk.bytes.empty()) {
        // Copied out first, because pop_front destroys the chunk that the reference names.
        const int error = chunk.error;
        script.pop_front();
        return error;
    }
    received = std::min(len, chunk.bytes.size());
    std::memcpy(data, chunk.bytes.data(), received);
    chunk.bytes.erase(0, received);
    // A used-up chunk must go now: left in place, its empty bytes would read as the peer's close
    // on the next receive.
    if (chunk.bytes.empty()) script.pop_front();
    return 0;
}

}  // namespace

namespace FakeSocketApi {

void Reset()
{
    S() = State{};
    std::lock_guard lock(L().mutex);
    L().held = false;
    L().started = 0;
    L().ended = 0;
    L().lastHost.clear();
    L().changed.notify_all();
}
void SetStartupFailure(const std::string &reason) { S().startupFailure = reason; }
void SetError(Call call, int code) { S().errors[call] = code; }
void SetConnectPending(int waits) { S().connectWaits = waits; }
void SetReadable(bool readable) { S().readable = readable; }
void Script(std::vector<Chunk> chunks) { S().script.assign(chunks.begin(), chunks.end()); }
void Append(Chunk chunk) { S().script.push_back(std::move(chunk)); }
void SetSendLimit(std::size_t n) { S().sendLimit = n; }
void BlockSends(int n) { S().blockedSends = n; }

void HoldLookups()
{
    std::lock_guard lock(L().mutex);
    L().held = true;
}

void ReleaseLookups()
{
    std::lock_guard lock(L().mutex);
    L().held = false;
    L().changed.notify_all();
}

bool WaitForLookupsStarted(int count, std::chrono::milliseconds limit)
{
    return WaitForLookups(&Lookups::started, count, limit);
}

bool WaitForLookupsEnded(int count, std::chrono::milliseconds limit)
{
    return WaitForLookups(&Lookups::ended, count, limit);
}

bool WaitForLookupsIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(L().mutex);
    return L().changed.wait_for(lock, limit, [] { return L().ended == L().started; });
}

std::u16string LastLookupHost()
{
    std::lock_guard lock(L().mutex);
    return L().lastHost;
}

void FeedForever(std::string_view block)
{
    S().forever = block;
    S().foreverPos = 0;
}

// Refers to the live counters, which go on changing; copy them to compare before and after.
const Counters &Stats() { return S().counters; }

}  // namespace FakeSocketApi

namespace SocketApi {

using FakeSocketApi::Call;

void Startup()
{
    if (!S().startupFailure.empty()) {
        throw Exception("Error on loading socket library (libc): " + S().startupFailure,
                        "EIdException");
    }
}

// A failure leaves out unset and counts nothing as opened.
int OpenStream(SocketHandle &out)
{
    if (const int err = ErrorOf(Call::OpenStream)) return err;
    out = S().nextHandle++;
    ++S().counters.opened;
    S().counters.open.insert(out);
    return 0;
}

int BindAny(SocketHandle s)
{
    CheckOpen(s);
    return ErrorOf(Call::BindAny);
}

int LookupIPv4(const std::u16string &host, std::uint32_t &address)
{
    std::unique_lock lock(L().mutex);
    L().lastHost = host;
    ++S().counters.lookups;
    ++L().started;
    // Wakes WaitForLookupsStarted before the hold below, which gives up the mutex while it waits;
    // otherwise a test could not see a held lookup start.
    L().changed.notify_all();
    // Bounded, as every wait of the tests: a test that never releases it
    // fails on its own checks long before.
    L().changed.wait_for(lock, std::chrono::minutes(1), [] { return !L().held; });
    // Read after the hold, so a code set before ReleaseLookups still applies to a lookup being
    // held.
    const int err = ErrorOf(Call::LookupIPv4);
    if (err == 0) {
        const unsigned char loopback[4] = {127, 0, 0, 1};
        std::memcpy(&address, loopback, sizeof address);
    }
    ++L().ended;
    L().changed.notify_all();
    return err;
}

int Connect(SocketHandle s, std::uint32_t, std::uint16_t)
{
    CheckOpen(s);
    return ErrorOf(Call::Connect);
}

int ConnectStart(SocketHandle s, std::uint32_t, std::uint16_t)
{
    CheckOpen(s);
    if (const int err = ErrorOf(Call::Connect)) return err;
    return S().connectWaits < 0 ? 0 : Wsa::EWouldBlock;
}

int ConnectWait(SocketHandle s, int, bool &done)
{
    CheckOpen(s);
    // With 2 waits the counter is tested as 2, 1 and 0, giving false, false, true. It is then -1,
    // so the next ConnectStart completes at once.
    done = S().connectWaits-- <= 0;
    return 0;
}

int SetIoSlice(SocketHandle s, int ms)
{
    CheckOpen(s);
    S().counters.ioSliceMs = ms;
    return 0;
}

int Send(SocketHandle s, const char *data, std::size_t len, std::size_t &sent)
{
    CheckOpen(s);
    ++S().counters.sends;
    sent = 0;
    if (const int err = ErrorOf(Call::Send)) return err;
    if (S().blockedSends > 0) {
        --S().blockedSends;
        return Wsa::EWouldBlock;
    }
    sent = S().sendLimit == 0 ? len : std::min(len, S().sendLimit);
    S().counters.sent.append(data, sent);
    return 0;
}

int WaitReadable(SocketHandle s, int, bool &ready)
{
    CheckOpen(s);
    ready = false;
    if (const int err = ErrorOf(Call::WaitReadable)) return err;
    ready = S().readable;
    return 0;
}

int Receive(SocketHandle s, char *data, std::size_t len, std::size_t &received)
{
    CheckOpen(s);
    ++S().counters.receives;
    S().counters.lastReceiveLength = len;
    received = 0;
    if (const int err = ErrorOf(Call::Receive)) return err;
    // An endless block takes precedence over the script, whose chunks stay queued meanwhile.
    if (!S().forever.empty()) {
        received = ReceiveForever(data, len);
        return 0;
    }
    return ReceiveScripted(data, len, received);
}

void ShutdownSend(SocketHandle s)
{
    CheckOpen(s);
    ++S().counters.shutdowns;
}

// A second close of the same handle raises both closed and badCloses, so closed alone does not
// show that the handles balance.
void Close(SocketHandle s)
{
    ++S().counters.closed;
    if (S().counters.open.erase(s) == 0) ++S().counters.badCloses;
}

}  // namespace SocketApi
