// The TCP client component over the scripted socket layer: fuzzer-chosen
// calls, receive sizes, peer closes, failures and error codes, each call's
// outcome compared with a model of the component's documented behaviour and
// of the byte stream. After every call: the error text, OnDisconnected, the
// state, the buffered bytes and the handles (none used once closed, none
// closed twice, none left open) agree with the model.
//
// Input: three bytes (the line limit, the receive size, flags: bit 0 maSplit,
// bit 1 a read time limit, bit 2 no OnDisconnected, bit 3 a receive size of 1
// given as 0), then steps, the step's low 4 bits choosing:
//   0  Connect; next byte: the host (the byte modulo the table size), a
//      greeting read in OnConnected (bit 3), OnConnected fails after it
//      (bit 4)
//   1  Disconnect           2  ReadLnView        3  ReadLn
//   4  ReadInteger          5  WriteLn; next byte n, then n bytes of line
//   6  the peer sends the next byte n, then n bytes
//   7  the peer sends (limit - 2 + op >> 4 % 5) copies of the next byte
//   8  the peer closes      9  a receive fails; next byte: the code
//   10 next bytes: a socket call and a code that it fails with from now on
//      (code 0: it succeeds again)
//   11 waits find data or not (op bit 4)
//   12 sends take at most (next byte) bytes each (0: all)
//   13-15 as 2-4

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string_view>

#include "exception.h"
#include "fakesocketapi.h"
#include "fuzztarget.h"
#include "idtcpclient.h"
#include "stepscript.h"

namespace {

namespace Fake = FakeSocketApi;

constexpr int kShutdown = 10058;
constexpr int kAborted = 10053;
constexpr int kReset = 10054;
constexpr int kAddressInUse = 10048;

// The error codes the fuzzer picks from, with the texts the user reads.
struct CodeText {
    int code;
    const char *text;
};
constexpr CodeText kCodes[] = {
    {kShutdown, "Cannot send or receive after socket is closed."},
    {kAborted, "Software caused connection abort."},
    {kReset, "Connection reset by peer."},
    {kAddressInUse, "Address already in use."},
    {10004, "Interrupted system call."},
    {10035, "Operation would block. "},
    {10061, "Connection refused."},
    {10066, "Directory not empty"},
    {11001, "Host not found."},
    {11004, ""},
    {-7, ""},
    {0, ""},  // as a receive's failure: the peer's close
};
constexpr std::size_t kCodeCount = std::size(kCodes);

std::string SocketErrorText(int code)
{
    const auto *it = std::find_if(std::begin(kCodes), std::end(kCodes),
                                  [code](const CodeText &entry) { return entry.code == code; });
    return "Socket Error # " + std::to_string(code) + "\r\n" + it->text;
}

// Host texts: which of them the component must look up.
struct HostCase {
    const char *host;
    bool lookedUp;
};
constexpr HostCase kHosts[] = {
    {"127.0.0.1", false},  {"localhost", false}, {"LocalHost", false}, {"10.0.0.255", false},
    {"example.org", true}, {"127.0.0.1.", true}, {"1.2.3.256", true},  {"", true},
    {"host{1}", true},
};

constexpr Fake::Call kCalls[] = {
    Fake::Call::OpenStream, Fake::Call::BindAny,      Fake::Call::LookupIPv4, Fake::Call::Connect,
    Fake::Call::Send,       Fake::Call::WaitReadable, Fake::Call::Receive};

// A call's outcome: a value, or the text of the error it threw.
struct Outcome {
    std::optional<std::string> error;
    std::string value;
    bool operator==(const Outcome &) const = default;
};
Outcome Fails(std::string text) { return {std::move(text), {}}; }
Outcome Gives(std::string value) { return {std::nullopt, std::move(value)}; }

const std::string kNotConnected = "Not Connected";
const std::string kClosedGracefully = "Connection Closed Gracefully.";
const std::string kHandlerFailed = "the connected handler failed";

// What the component is documented to do, over a model of the socket layer's
// script. The socket layer's steps sit in ConnectSteps and Receive, the parts
// to follow when the component's waiting or connecting changes.
class Model {
public:
    enum class State { NotConnected, Open, Closed };

    Model(std::size_t limit, std::size_t receiveSize, TIdMaxLineAction action, bool timeLimit)
        : limit_(limit), receiveSize_(receiveSize), action_(action), timeLimit_(timeLimit)
    {
    }

    // The socket layer's settings, mirrored.
    void Append(const Fake::Chunk &chunk) { script_.push_back(chunk); }
    void SetError(Fake::Call call, int code) { errors_[call] = code; }
    void SetReadable(bool readable) { readable_ = readable; }

    State state = State::NotConnected;
    std::string buffer;  // received, not yet read
    int disconnectedEvents = 0;
    int lookups = 0;
    std::uint64_t receives = 0;

    Outcome Connect(const HostCase &host, bool greeting, bool handlerFails)
    {
        if (state == State::Open) return Fails("Already connected.");
        buffer.clear();
        receives = 0;
        Outcome outcome = ConnectSteps(host);
        if (!outcome.error) {
            state = State::Open;
            if (greeting) outcome = ReadLn();
            if (!outcome.error && handlerFails) outcome = Fails(kHandlerFailed);
        }
        if (!outcome.error) return Gives({});
        state = State::Closed;
        return outcome;
    }

    void Disconnect()
    {
        state = State::NotConnected;
        ++disconnectedEvents;
    }

    // The bytes that reach the peer; an error is raised before any went.
    Outcome WriteLn(std::string_view line, std::string &sent)
    {
        if (state == State::NotConnected) return Fails(kNotConnected);
        if (state == State::Closed) return Fails(kClosedGracefully);
        if (const int err = Error(Fake::Call::Send)) {
            if (err == kShutdown || err == kAborted || err == kReset) state = State::Closed;
            return Fails(SocketErrorText(err));
        }
        sent += line;
        sent += "\r\n";
        return Gives({});
    }

    Outcome ReadLn()
    {
        for (;;) {
            if (auto line = TakeLine()) return *line;
            if (state == State::NotConnected) return Fails(kNotConnected);
            if (state == State::Closed) return Fails(kClosedGracefully);
            if (auto ended = Receive()) {
                if (ended->error) return *ended;
                // The rest of a line that the close cut short.
                std::string rest;
                rest.swap(buffer);
                return Gives(rest);
            }
        }
    }

    Outcome ReadInteger()
    {
        if (state == State::NotConnected) return Fails(kNotConnected);
        for (;;) {
            if (buffer.size() >= 4) {
                const std::string value = buffer.substr(0, 4);
                buffer.erase(0, 4);
                return Gives(value);
            }
            if (state == State::Closed)
                return Fails(buffer.empty() ? kClosedGracefully : kNotConnected);
            if (auto ended = Receive()) return ended->error ? *ended : Fails(kClosedGracefully);
        }
    }

private:
    int Error(Fake::Call call) const
    {
        const auto it = errors_.find(call);
        return it == errors_.end() ? 0 : it->second;
    }

    Outcome ConnectSteps(const HostCase &host)
    {
        if (Error(Fake::Call::OpenStream)) return Fails("Cannot allocate socket.");
        if (const int err = Error(Fake::Call::BindAny)) {
            if (err == kAddressInUse) {
                return Fails("Could not bind socket. Address and port are already in use.");
            }
            return Fails(SocketErrorText(err));
        }
        if (host.lookedUp) {
            ++lookups;
            if (const int err = Error(Fake::Call::LookupIPv4)) return Fails(SocketErrorText(err));
        }
        if (const int err = Error(Fake::Call::Connect)) return Fails(SocketErrorText(err));
        return Gives({});
    }

    // A complete line, or an over-long one cut or refused, from the buffer.
    std::optional<Outcome> TakeLine()
    {
        const auto lf = buffer.find('\n');
        const std::size_t before = lf == std::string::npos ? buffer.size() : lf;
        if (before > limit_) {
            if (action_ == maException) return Fails("Max line length exceeded.");
            std::string line = buffer.substr(0, limit_);
            buffer.erase(0, limit_);
            return Gives(line);
        }
        if (lf == std::string::npos) return std::nullopt;
        std::string line = buffer.substr(0, lf > 0 && buffer[lf - 1] == '\r' ? lf - 1 : lf);
        buffer.erase(0, lf + 1);
        return Gives(line);
    }

    // One wait and receive while open. nullopt: bytes arrived. Otherwise the
    // socket was closed with bytes still buffered (no error: the read ends as
    // the stream does), or the read fails with the error.
    std::optional<Outcome> Receive()
    {
        if (timeLimit_ && (Error(Fake::Call::WaitReadable) || !readable_)) {
            return Fails("Read Timeout");
        }
        ++receives;
        int err = Error(Fake::Call::Receive);
        if (err == 0 && !script_.empty()) {
            Fake::Chunk &chunk = script_.front();
            err = chunk.error;
            if (err == 0 && !chunk.bytes.empty()) {
                const std::size_t n = std::min(receiveSize_, chunk.bytes.size());
                buffer.append(chunk.bytes, 0, n);
                chunk.bytes.erase(0, n);
                if (chunk.bytes.empty()) script_.pop_front();
                return std::nullopt;
            }
            script_.pop_front();
        }
        if (err == 0) {
            state = State::Closed;
            ++disconnectedEvents;
            return buffer.empty() ? Fails(kClosedGracefully) : Gives({});
        }
        if (err == kShutdown || err == kAborted) {
            state = State::Closed;
            return buffer.empty() ? Fails(SocketErrorText(err)) : Gives({});
        }
        return Fails(SocketErrorText(err));
    }

    std::size_t limit_;
    std::size_t receiveSize_;
    TIdMaxLineAction action_;
    bool timeLimit_;
    std::deque<Fake::Chunk> script_;
    std::map<Fake::Call, int> errors_;
    bool readable_ = true;
};

std::string Describe(const Outcome &outcome)
{
    std::string text =
        outcome.error ? "error \"" + *outcome.error + "\"" : "\"" + outcome.value + "\"";
    for (char &c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = '.';
    }
    return text;
}

template <typename Call>
Outcome Catch(Call &&call)
{
    try {
        return Gives(call());
    } catch (const Exception &e) {
        return Fails(e.Message());
    }
}

// Runs the steps against the component and the model side by side.
class Driver {
public:
    Driver(std::size_t limit, std::size_t receiveSize, unsigned char flags)
        : model_(limit, receiveSize, (flags & 1) != 0 ? maSplit : maException, (flags & 2) != 0),
          limit_(limit),
          receiveSize_(receiveSize),
          notified_((flags & 4) == 0)
    {
        client_.Host = "127.0.0.1";
        client_.Port = 9099;
        client_.MaxLineLength = static_cast<int>(limit);
        // A size of 0 receives one byte at a time.
        client_.RecvBufferSize =
            receiveSize == 1 && (flags & 8) != 0 ? 0 : static_cast<int>(receiveSize);
        client_.MaxLineAction = (flags & 1) != 0 ? maSplit : maException;
        client_.ReadTimeout = (flags & 2) != 0 ? 1000 : 0;
        if (!notified_) return;
        // Raised once the socket is closed, before the call returns.
        client_.OnDisconnected = [this] {
            FUZZ_CHECK(!client_.Connected());
            FUZZ_CHECK(Fake::Stats().open.empty());
            ++disconnectedEvents_;
        };
    }

    void Connect(unsigned char arg)
    {
        const HostCase &host = kHosts[arg % std::size(kHosts)];
        const bool greeting = (arg & 0x08) != 0;
        const bool handlerFails = (arg & 0x10) != 0;
        client_.Host = host.host;
        client_.OnConnected = [this, greeting, handlerFails] {
            FUZZ_CHECK(client_.Connected());
            if (greeting) client_.ReadLn();
            if (handlerFails) throw Exception(kHandlerFailed);
        };
        const Outcome outcome = Catch([this] {
            client_.Connect();
            return std::string();
        });
        Check(outcome, model_.Connect(host, greeting, handlerFails));
    }

    void Disconnect()
    {
        client_.Disconnect();
        model_.Disconnect();
        Check(Gives({}), Gives({}));
    }

    void ReadLn(bool view)
    {
        const Outcome outcome = Catch(
            [this, view] { return view ? std::string(client_.ReadLnView()) : client_.ReadLn(); });
        if (!outcome.error) FUZZ_CHECK(outcome.value.size() <= limit_);
        Check(outcome, model_.ReadLn());
    }

    void ReadInteger()
    {
        Check(Catch([this] { return IntegerBytes(client_.ReadInteger()); }), model_.ReadInteger());
    }

    void WriteLn(std::string_view line)
    {
        const Outcome outcome = Catch([this, line] {
            client_.WriteLn(line);
            return std::string();
        });
        Check(outcome, model_.WriteLn(line, sent_));
    }

    void Append(Fake::Chunk chunk)
    {
        model_.Append(chunk);
        Fake::Append(std::move(chunk));
    }
    void SetError(Fake::Call call, int code)
    {
        model_.SetError(call, code);
        Fake::SetError(call, code);
    }
    void SetReadable(bool readable)
    {
        model_.SetReadable(readable);
        Fake::SetReadable(readable);
    }
    std::size_t limit() const { return limit_; }

private:
    void Check(const Outcome &outcome, const Outcome &expected)
    {
        if (outcome != expected) {
            // Shown with the failure, so a reproducer explains itself.
            std::fprintf(stderr, "component: %s\nmodel:     %s\n", Describe(outcome).c_str(),
                         Describe(expected).c_str());
        }
        FUZZ_CHECK(outcome == expected);
        FUZZ_CHECK(disconnectedEvents_ == (notified_ ? model_.disconnectedEvents : 0));
        FUZZ_CHECK(client_.Connected() == (model_.state == Model::State::Open));
        FUZZ_CHECK(client_.InputBufferSize() == model_.buffer.size());
        FUZZ_CHECK(client_.InputBufferSize() <= std::max<std::size_t>(limit_, 3) + receiveSize_);
        FUZZ_CHECK(client_.ReceiveCount() == model_.receives);
        const Fake::Counters &stats = Fake::Stats();
        FUZZ_CHECK(stats.sent == sent_);
        FUZZ_CHECK(stats.lookups == model_.lookups);
        // A socket is open exactly while the connection is.
        FUZZ_CHECK(stats.open.size() == (model_.state == Model::State::Open ? 1U : 0U));
        FUZZ_CHECK(stats.badCloses == 0);
        FUZZ_CHECK(stats.badUses == 0);
    }

    TIdTCPClient client_;
    Model model_;
    std::size_t limit_;
    std::size_t receiveSize_;
    bool notified_;  // whether OnDisconnected is set
    int disconnectedEvents_ = 0;
    std::string sent_;
};

// The step language above; returns at the end of the input.
void Step(Driver &driver, unsigned char op, Steps &steps)
{
    switch (op & 0x0F) {
        case 0:
            driver.Connect(steps.Byte());
            break;
        case 1:
            driver.Disconnect();
            break;
        case 2:
        case 13:
            driver.ReadLn(true);
            break;
        case 3:
        case 14:
            driver.ReadLn(false);
            break;
        case 4:
        case 15:
            driver.ReadInteger();
            break;
        case 5:
            driver.WriteLn(steps.Bytes(steps.Byte()));
            break;
        case 6: {
            const std::string_view bytes = steps.Bytes(steps.Byte());
            if (!bytes.empty()) driver.Append(Fake::Data(std::string(bytes)));
            break;
        }
        case 7: {
            const std::size_t n = driver.limit() + (op >> 4) % 5;
            const char c = static_cast<char>(steps.Byte());
            if (n > 2) driver.Append(Fake::Data(std::string(n - 2, c)));
            break;
        }
        case 8:
            driver.Append(Fake::PeerClose());
            break;
        case 9:
            driver.Append(Fake::Failure(kCodes[steps.Byte() % kCodeCount].code));
            break;
        case 10: {
            const unsigned char which = steps.Byte();
            driver.SetError(kCalls[which % std::size(kCalls)],
                            kCodes[steps.Byte() % kCodeCount].code);
            break;
        }
        case 11:
            driver.SetReadable((op & 0x10) != 0);
            break;
        case 12:
            Fake::SetSendLimit(steps.Byte());
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3) return 0;
    Fake::Reset();
    {
        // Small limits and receives, so that over-long lines and lines split
        // across receives are common; 0xFF: the component's defaults. With
        // the default limit a line takes at most 16 receives, as the model
        // searches the whole of what it holds.
        const std::size_t limit = data[0] == 0xFF ? 16384 : data[0] % 40;
        const std::size_t receiveSize =
            data[1] == 0xFF ? 32768 : std::max<std::size_t>(1 + data[1] % 24, limit / 16);
        Driver driver(limit, receiveSize, data[2]);
        Steps steps(std::string_view(reinterpret_cast<const char *>(data) + 3, size - 3));
        while (!steps.Done()) Step(driver, steps.Byte(), steps);
    }
    // The component's end closes what is open, once.
    CheckEverySocketClosedOnce();
    return 0;
}

namespace {

// Seeds are written in the step language above.
struct Script : StepScript<Script> {
    Script(unsigned char limit, unsigned char receiveSize, unsigned char flags)
    {
        op(limit).op(receiveSize).op(flags);
    }
    Script &connect(unsigned char arg = 0) { return op(0).op(arg); }
    Script &disconnect() { return op(1); }
    Script &view() { return op(2); }
    Script &line() { return op(3); }
    Script &integer() { return op(4); }
    Script &write(std::string_view text) { return counted(5, text); }
    Script &send(std::string_view data) { return counted(6, data); }
    Script &fill(unsigned char over, char c)
    {
        return op(static_cast<unsigned char>(7 + (over << 4))).op(c);
    }
    Script &close() { return op(8); }
    Script &fail(unsigned char code) { return op(9).op(code); }
    Script &error(unsigned char call, unsigned char code) { return op(10).op(call).op(code); }
    Script &readable(bool yes) { return op(yes ? 0x1B : 0x0B); }
    Script &sendLimit(unsigned char n) { return op(12).op(n); }
};

// Indexes into kCodes and kCalls.
constexpr unsigned char kShutdownCode = 0;
constexpr unsigned char kResetCode = 2;
constexpr unsigned char kInUseCode = 3;
constexpr unsigned char kUnknownCode = 9;
constexpr unsigned char kClearCode = 11;
constexpr unsigned char kBindCall = 1;
constexpr unsigned char kLookupCall = 2;
constexpr unsigned char kSendCall = 4;

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    // sv: the seeds' bytes include NULs.
    using namespace std::string_view_literals;
    return {
        // A greeting read while connecting, answers over small receives.
        Script(32, 4, 0)
            .send("Hello\r\nDate\r\n")
            .connect(0x08)
            .write("Date")
            .line()
            .write("TickCount")
            .send("\0\0\1\x02Time\n"sv)
            .integer()
            .view()
            .write("Quit")
            .send("Bye\r\r\n")
            .line()
            .disconnect()
            .line()
            .bytes,
        // Over-long lines, then the peer's close after part of a line.
        Script(5, 0, 8)
            .connect()
            .send("abcde\nabcd\r\nabcdef\n")
            .line()
            .line()
            .line()
            .close()
            .line()
            .bytes,
        Script(4, 2, 5)
            .connect(1)
            .send("toolong\nx")
            .line()
            .line()
            .line()
            .close()
            .line()
            .integer()
            .bytes,
        // Failures of each step, a reset and a shut-down socket.
        Script(16, 8, 0)
            .error(kBindCall, kInUseCode)
            .connect()
            .error(kBindCall, kClearCode)
            .error(kLookupCall, kUnknownCode)
            .connect(4)
            .connect(2)
            .connect()
            .fail(kResetCode)
            .line()
            .send("ab")
            .fail(kShutdownCode)
            .integer()
            .write("x")
            .integer()
            .bytes,
        Script(16, 8, 2)
            .connect(3)
            .sendLimit(1)
            .write("partial sends")
            .readable(false)
            .line()
            .readable(true)
            .error(kSendCall, kResetCode)
            .write("gone")
            .connect(0x18)
            .bytes,
        // The component's defaults: a line one over the limit, one at it.
        Script(0xFF, 0xFF, 0)
            .connect()
            .fill(3, 'a')
            .line()
            .fill(2, 'b')
            .send("\n")
            .line()
            .close()
            .line()
            .bytes,
    };
}
