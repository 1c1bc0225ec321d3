#pragma once

// A scripted, in-memory socket layer: the same functions as socketapi.h,
// linked in place of socketapi_posix (target socketapi_fake). Receives are
// served from a script of chunks, each call can be made to fail with a
// Windows Sockets code, and the handles opened and closed are counted.
// One process-wide state; Reset() before each case.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace FakeSocketApi {

enum class Call { OpenStream, BindAny, LookupIPv4, Connect, Send, WaitReadable, Receive };

// One receive: its bytes, or the peer's close (no bytes), or a failure.
struct Chunk {
    std::string bytes;
    int error = 0;
};
inline Chunk Data(std::string bytes) { return {std::move(bytes), 0}; }
inline Chunk PeerClose() { return {}; }
inline Chunk Failure(int code) { return {{}, code}; }

struct Counters {
    int opened = 0;
    int closed = 0;
    int shutdowns = 0;
    int badCloses = 0;  // closes of a handle that was not open
    int badUses = 0;    // other calls on a handle that was not open
    int sends = 0;
    int receives = 0;
    int lookups = 0;                    // read it after the lookup has ended (WaitForLookupsEnded)
    int ioSliceMs = 0;                  // the slice SetIoSlice set last, 0 if none
    std::size_t lastReceiveLength = 0;  // how many bytes the last receive asked for
    std::string sent;                   // every byte sent, in order
    std::set<long long> open;           // handles open now
};

// Success everywhere, an empty script, zero counters.
void Reset();
// Start-up fails with "Error on loading socket library (libc): " + reason;
// an empty reason lets it succeed again.
void SetStartupFailure(const std::string &reason);
// Every later call of that kind fails with code (0: succeeds again). A send
// that fails sends nothing; a failing lookup is the usual way to show an
// unknown host (11001).
void SetError(Call call, int code);
// The next connect goes on in the background: ConnectStart reports
// EWouldBlock and the next `waits` ConnectWait calls find it still going.
// Failing connects (SetError(Call::Connect)) fail in ConnectStart.
void SetConnectPending(int waits);
// Whether a wait for data finds some (false: the wait ends empty-handed).
void SetReadable(bool readable);
// The receives to come, in order. A chunk longer than a receive asks for is
// served over several receives. Once the script is used up, every receive
// reads as the peer's close.
void Script(std::vector<Chunk> chunks);
// Lookups block, on whatever thread makes them, until ReleaseLookups. A
// component with a wait hook looks up on a thread of its own, so this is a
// name server that does not answer.
void HoldLookups();
void ReleaseLookups();
// Wait (bounded by limit) until this many lookups have started, or ended;
// true once they have. Safe from any thread.
bool WaitForLookupsStarted(int count, std::chrono::milliseconds limit);
bool WaitForLookupsEnded(int count, std::chrono::milliseconds limit);
// Wait (bounded by limit) until every lookup that has started has ended.
bool WaitForLookupsIdle(std::chrono::milliseconds limit);
// The name the last lookup was given, as the system's lookup would read it.
std::u16string LastLookupHost();
// Adds one chunk after those still to come.
void Append(Chunk chunk);
// Each send takes at most n bytes (0: all it is given).
void SetSendLimit(std::size_t n);
// The next n sends move nothing and report EWouldBlock, as a send whose
// slice (SetIoSlice) ran out.
void BlockSends(int n);
// Every receive takes up to the rest of block, round and round, for ever.
void FeedForever(std::string_view block);
const Counters &Stats();

}  // namespace FakeSocketApi
