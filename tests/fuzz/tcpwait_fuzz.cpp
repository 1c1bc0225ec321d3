// The TCP client component as the window drives it: with a wait hook, so
// the name lookup runs on a thread of its own, the connect goes on in
// slices, sends and receives wait in slices, and the hook may leave any of
// these waits. Over the scripted socket layer.
//
// Each input runs twice. First on a component with the hook, whose waits
// the script fills with slices that run out (a pending connect, a held
// lookup, blocked sends, receives that find nothing yet); then, from a reset
// socket layer, on one without a hook and without those slices. Until the
// hook leaves a wait, both must show the same after every step: the
// outcome, the state, the buffer, the events, the bytes sent, the lookups.
// The wait may change when things happen, never what happens.
//
// Wherever the hook gives up, the component must end closed with nothing
// half-done: not connected, no socket open, no event raised, no byte sent
// after the wait was left, and a later send refused as on any closed
// connection; a lookup it left finishes alone and changes nothing. Calls
// made from inside the hook are refused and change nothing.
//
// Input: three bytes (the hook gives up at its n-th call, 0: never; the
// line limit; flags: bit 0 the hook tries a call of its own each time, bit
// 1 a greeting read in OnConnected), then steps, the step's low 4 bits
// choosing:
//   0  Connect; next byte: the host (bits 0-2, modulo the table), slices
//      the connect waits (bits 4-6); 0xF8 and above also hold the lookup
//      until the hook's next call (rare, as each costs a real slice)
//   1  Disconnect           2  ReadLn             3  ReadInteger
//   4  WriteLn; next byte n, then n bytes of line
//   5  the peer sends the next byte n, then n bytes
//   6  a receive's slice runs out (hooked run only)
//   7  the next (next byte % 4 + 1) sends block for a slice (hooked run only)
//   8  the peer closes      9  a receive fails; next byte: the code
//   10 sends take at most (next byte) bytes each (0: all)
//   11 next bytes: a socket call and a code that it fails with from now on
//   12-15 as 2-5

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>

#include "exception.h"
#include "fakesocketapi.h"
#include "fuzztarget.h"
#include "idtcpclient.h"
#include "operationabandoned.h"
#include "stepscript.h"
#include "wsaerrors.h"

namespace {

namespace Fake = FakeSocketApi;

// Codes a step may make a call fail with; a slice's EWouldBlock is not one
// of them, as only the hooked run can wait it out.
constexpr int kCodes[] = {
    Wsa::EShutdown, Wsa::EConnAborted, Wsa::EConnReset, Wsa::EAddrInUse, 10061, 11001, 11004, 0};

constexpr const char *kHosts[] = {"127.0.0.1", "localhost", "example.org", "127.0.0.1.",
                                  "1.2.3.256", "",          "host{1}"};

constexpr Fake::Call kCalls[] = {Fake::Call::BindAny, Fake::Call::LookupIPv4, Fake::Call::Connect,
                                 Fake::Call::Send, Fake::Call::Receive};

const std::string kRefused = "Another call of the TCP client is still running.";
const std::string kClosedGracefully = "Connection Closed Gracefully.";
constexpr auto kLookupLimit = std::chrono::seconds(10);

// What a step showed: its outcome and the component's state after it.
struct Snapshot {
    std::optional<std::string> error;  // the text of the error thrown
    std::string value;                 // what a read returned
    bool connected = false;
    std::size_t buffered = 0;
    int disconnectedEvents = 0;
    std::string sent;
    int lookups = 0;
    std::size_t open = 0;
    bool operator==(const Snapshot &) const = default;
};

// One run of the steps, with or without the hook.
class Run {
public:
    Run(bool hooked, unsigned giveUpAt, std::size_t limit, unsigned char flags)
        : hooked_(hooked), giveUpAt_(giveUpAt), nestedCalls_((flags & 1) != 0)
    {
        client_.Host = "127.0.0.1";
        client_.Port = 9099;
        client_.MaxLineLength = static_cast<int>(limit);
        client_.RecvBufferSize = 7;
        client_.OnDisconnected = [this] {
            FUZZ_CHECK(!client_.Connected());
            FUZZ_CHECK(Fake::Stats().open.empty());
            ++disconnectedEvents_;
        };
        if ((flags & 2) != 0) client_.OnConnected = [this] { client_.ReadLn(); };
        if (hooked_) client_.OnWaiting = [this] { return Waiting(); };
    }

    ~Run()
    {
        // A lookup the hook left ends alone, once the name server answers.
        Fake::ReleaseLookups();
        FUZZ_CHECK(Fake::WaitForLookupsIdle(kLookupLimit));
    }

    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    bool abandoned() const { return abandoned_; }
    const std::vector<Snapshot> &snapshots() const { return snapshots_; }

    void Step(unsigned char op, Steps &steps)
    {
        switch (op & 0x0F) {
            case 0:
                Connect(steps.Byte());
                break;
            case 1:
                Call([this] { client_.Disconnect(); });
                break;
            case 2:
            case 12:
                Call([this] { value_ = client_.ReadLn(); });
                break;
            case 3:
            case 13:
                Call([this] { value_ = IntegerBytes(client_.ReadInteger()); });
                break;
            case 4:
            case 14: {
                const std::string_view line = steps.Bytes(steps.Byte());
                Call([this, line] { client_.WriteLn(line); });
                break;
            }
            case 5:
            case 15: {
                const std::string_view bytes = steps.Bytes(steps.Byte());
                if (!bytes.empty()) Fake::Append(Fake::Data(std::string(bytes)));
                break;
            }
            case 6:
                if (hooked_) Fake::Append(Fake::Failure(Wsa::EWouldBlock));
                break;
            case 7: {
                const int n = steps.Byte() % 4 + 1;
                if (hooked_) Fake::BlockSends(n);
                break;
            }
            case 8:
                Fake::Append(Fake::PeerClose());
                break;
            case 9:
                Fake::Append(Fake::Failure(kCodes[steps.Byte() % std::size(kCodes)]));
                break;
            case 10:
                Fake::SetSendLimit(steps.Byte());
                break;
            case 11: {
                const Fake::Call call = kCalls[steps.Byte() % std::size(kCalls)];
                Fake::SetError(call, kCodes[steps.Byte() % std::size(kCodes)]);
                break;
            }
        }
    }

private:
    void Connect(unsigned char arg)
    {
        client_.Host = kHosts[(arg & 7) % std::size(kHosts)];
        if (hooked_) {
            const int waits = (arg >> 4) & 7;
            if (waits > 0) Fake::SetConnectPending(waits);
            // One held lookup a run: each costs a real slice of waiting.
            if ((arg & 0xF8) == 0xF8 && !heldOnce_) {
                heldOnce_ = true;
                Fake::HoldLookups();
            }
        }
        Call([this] { client_.Connect(); });
    }

    // The hook: called only inside a call, while a socket is open; it gives
    // up at its giveUpAt_-th call, and lets a held lookup answer otherwise.
    bool Waiting()
    {
        FUZZ_CHECK(inCall_);
        FUZZ_CHECK(Fake::Stats().open.size() == 1);
        if (nestedCalls_) NestedCall();
        ++waits_;
        if (waits_ == giveUpAt_) return false;
        Fake::ReleaseLookups();
        return true;
    }

    // A call from inside the hook is refused and changes nothing.
    void NestedCall()
    {
        const std::string sent = Fake::Stats().sent;
        const std::size_t buffered = client_.InputBufferSize();
        const bool connected = client_.Connected();
        FUZZ_CHECK(WriteLnError("nested") == kRefused);
        FUZZ_CHECK(Fake::Stats().sent == sent);
        FUZZ_CHECK(client_.InputBufferSize() == buffered);
        FUZZ_CHECK(client_.Connected() == connected);
        FUZZ_CHECK(Fake::Stats().open.size() == 1);
    }

    template <typename F>
    void Call(F &&call)
    {
        const std::size_t sentBefore = Fake::Stats().sent.size();
        const int eventsBefore = disconnectedEvents_;
        Snapshot snapshot;
        value_.clear();
        inCall_ = true;
        bool left = false;
        try {
            call();
        } catch (const Exception &e) {
            snapshot.error = e.Message();
        } catch (const OperationAbandoned &) {
            left = true;
        }
        inCall_ = false;
        CheckHandles();
        if (left) {
            Left(sentBefore, eventsBefore);
            return;
        }
        if (abandoned_) return;
        snapshot.value = value_;
        snapshot.connected = client_.Connected();
        snapshot.buffered = client_.InputBufferSize();
        snapshot.disconnectedEvents = disconnectedEvents_;
        snapshot.sent = Fake::Stats().sent;
        snapshot.lookups = Fake::Stats().lookups;
        snapshot.open = Fake::Stats().open.size();
        snapshots_.push_back(std::move(snapshot));
    }

    // The wait was left: closed, with nothing half-done.
    void Left(std::size_t sentBefore, int eventsBefore)
    {
        FUZZ_CHECK(hooked_ && waits_ == giveUpAt_);
        abandoned_ = true;
        FUZZ_CHECK(!client_.Connected());
        FUZZ_CHECK(Fake::Stats().open.empty());
        FUZZ_CHECK(disconnectedEvents_ == eventsBefore);
        const std::size_t sent = Fake::Stats().sent.size();
        FUZZ_CHECK(sent >= sentBefore);
        FUZZ_CHECK(WriteLnError("after") == kClosedGracefully);
        FUZZ_CHECK(Fake::Stats().sent.size() == sent);
        // A lookup that was left ends alone and touches nothing of the
        // component's; it must end before the script changes the socket
        // layer under it.
        Fake::ReleaseLookups();
        FUZZ_CHECK(Fake::WaitForLookupsIdle(kLookupLimit));
        FUZZ_CHECK(!client_.Connected());
        FUZZ_CHECK(Fake::Stats().open.empty());
        FUZZ_CHECK(disconnectedEvents_ == eventsBefore);
    }

    // The text of the error a WriteLn fails with; nothing when it succeeds.
    std::optional<std::string> WriteLnError(std::string_view line)
    {
        try {
            client_.WriteLn(line);
        } catch (const Exception &e) {
            return e.Message();
        }
        return std::nullopt;
    }

    // A socket is open exactly while the component says it is connected.
    void CheckHandles() const
    {
        const Fake::Counters &stats = Fake::Stats();
        FUZZ_CHECK(stats.open.size() == (client_.Connected() ? 1U : 0U));
        FUZZ_CHECK(stats.badCloses == 0);
        FUZZ_CHECK(stats.badUses == 0);
    }

    TIdTCPClient client_;
    bool hooked_;
    unsigned giveUpAt_;
    bool nestedCalls_;
    bool inCall_ = false;
    bool heldOnce_ = false;
    bool abandoned_ = false;
    unsigned waits_ = 0;
    int disconnectedEvents_ = 0;
    std::string value_;
    std::vector<Snapshot> snapshots_;
};

std::vector<Snapshot> RunSteps(bool hooked, const std::uint8_t *data, std::size_t size,
                               bool &abandoned)
{
    Fake::Reset();
    std::vector<Snapshot> snapshots;
    {
        Run run(hooked, data[0], data[1] == 0xFF ? 16384 : data[1] % 40, data[2]);
        Steps steps(std::string_view(reinterpret_cast<const char *>(data) + 3, size - 3));
        while (!steps.Done()) run.Step(steps.Byte(), steps);
        abandoned = run.abandoned();
        snapshots = run.snapshots();
    }
    // The component's end closes what is open, once.
    CheckEverySocketClosedOnce();
    return snapshots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3) return 0;
    bool abandoned = false;
    const std::vector<Snapshot> hooked = RunSteps(true, data, size, abandoned);
    bool unused = false;
    const std::vector<Snapshot> plain = RunSteps(false, data, size, unused);
    // Step for step alike up to where the hook gave up; without it, to the end.
    FUZZ_CHECK(hooked.size() <= plain.size());
    if (!abandoned) FUZZ_CHECK(hooked.size() == plain.size());
    FUZZ_CHECK(std::equal(hooked.begin(), hooked.end(), plain.begin()));
    return 0;
}

namespace {

// Seeds are written in the step language above.
struct Script : StepScript<Script> {
    Script(unsigned char giveUpAt, unsigned char limit, unsigned char flags)
    {
        op(giveUpAt).op(limit).op(flags);
    }
    Script &connect(unsigned char arg = 0) { return op(0).op(arg); }
    Script &disconnect() { return op(1); }
    Script &line() { return op(2); }
    Script &integer() { return op(3); }
    Script &write(std::string_view text) { return counted(4, text); }
    Script &send(std::string_view data) { return counted(5, data); }
    Script &slice() { return op(6); }
    Script &blockSends(unsigned char n) { return op(7).op(n); }
    Script &close() { return op(8); }
    Script &sendLimit(unsigned char n) { return op(10).op(n); }
    Script &error(unsigned char call, unsigned char code) { return op(11).op(call).op(code); }
};

// Connect arguments: a host to look up, slices of a pending connect, a
// held lookup.
constexpr unsigned char kLookedUp = 2;
constexpr unsigned char kPending3 = 0x30;
constexpr unsigned char kHeld = 0xF8;

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    using namespace std::string_view_literals;
    return {
        // Never left: every kind of slice, and the exchange as without them.
        Script(0, 32, 2)
            .send("Hi\r\n")
            .connect(kLookedUp | kPending3)
            .write("Date")
            .slice()
            .send("2024-01-01\r\n")
            .line()
            .blockSends(2)
            .write("TickCount")
            .slice()
            .send("\0\0\1\2"sv)
            .integer()
            .close()
            .line()
            .disconnect()
            .bytes,
        // Left in the connect's slices, then connected again.
        Script(2, 16, 0).connect(kPending3).connect().write("x").bytes,
        // Left while a held lookup waits, then connected again.
        Script(1, 16, 0).connect(kLookedUp | kHeld).connect(kLookedUp).write("y").bytes,
        // Left in a send cut into pieces, with calls from inside the hook.
        Script(3, 16, 1).connect().sendLimit(2).blockSends(3).write("partial").write("more").bytes,
        // Left while a line is half read.
        Script(2, 16, 0).connect().send("Hal").slice().slice().line().line().bytes,
        // Failures beside the slices: a refused connect, a reset receive.
        Script(9, 16, 0)
            .error(2, 4)
            .connect(kPending3)
            .error(2, 7)
            .connect()
            .slice()
            .op(9)
            .op(2)
            .line()
            .bytes,
    };
}
