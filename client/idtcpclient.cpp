#include "idtcpclient.h"

#include "backgroundlookup.h"
#include "exception.h"
#include "hosttext.h"
#include "operationabandoned.h"
#include "socketerror.h"
#include "utf16text.h"
#include "wsaerrors.h"

namespace {

[[noreturn]] void ThrowNotConnected() { throw Exception("Not Connected", "EIdNotConnected"); }

[[noreturn]] void ThrowClosedGracefully()
{
    throw Exception("Connection Closed Gracefully.", "EIdConnClosedGracefully");
}

// Marks the component busy for the length of one call. A call that starts
// while another is still running (from the wait hook, or from anything run
// inside it) fails here, before it has touched the socket or the buffer.
class CallInProgress {
public:
    explicit CallInProgress(bool &busy) : busy_(busy)
    {
        if (busy_) {
            throw Exception("Another call of the TCP client is still running.",
                            "EIdCallInProgress");
        }
        busy_ = true;
    }
    ~CallInProgress() { busy_ = false; }
    CallInProgress(const CallInProgress &) = delete;
    CallInProgress &operator=(const CallInProgress &) = delete;

private:
    bool &busy_;
};

}  // namespace

TIdTCPClient::TIdTCPClient() { SocketApi::Startup(); }

TIdTCPClient::~TIdTCPClient()
{
    if (socket_ != kInvalidSocket) CloseSocket();
}

void TIdTCPClient::Connect()
{
    {
        const CallInProgress call(busy_);
        if (state_ == State::Open) throw Exception("Already connected.", "EIdAlreadyConnected");
        input_.Clear();
        receiveCount_ = 0;
        try {
            OpenConnection();
        } catch (...) {
            CloseAfterFailedConnect();
            throw;
        }
        state_ = State::Open;
    }
    // The handler is part of the connect, yet it reads the greeting: it may
    // call the component as if the connect had returned.
    try {
        if (OnConnected) OnConnected();
    } catch (...) {
        CloseAfterFailedConnect();
        throw;
    }
}

void TIdTCPClient::OpenConnection()
{
    SocketHandle s = kInvalidSocket;
    if (SocketApi::OpenStream(s) != 0) {
        throw Exception("Cannot allocate socket.", "EIdInvalidSocket");
    }
    socket_ = s;
    // The slices change nothing on the wire, and an answer that comes
    // within one still costs a single receive.
    sliced_ = OnWaiting && SocketApi::SetIoSlice(socket_, WaitSliceMs) == 0;
    if (const int err = SocketApi::BindAny(socket_)) {
        if (err == Wsa::EAddrInUse) {
            throw Exception("Could not bind socket. Address and port are already in use.",
                            "EIdCouldNotBindSocket");
        }
        RaiseSocketError(err);
    }
    const std::uint32_t address = ResolveHost();
    const auto port = static_cast<std::uint16_t>(Port & 0xFFFF);
    ConnectSocket(address, port);
}

// Whatever failed, the handler's greeting read included: close quietly and
// let the caller see the original error.
void TIdTCPClient::CloseAfterFailedConnect()
{
    if (socket_ != kInvalidSocket) CloseSocket();
    state_ = State::Closed;
}

std::uint32_t TIdTCPClient::ResolveHost()
{
    if (const auto address = AddressWithoutLookup(Host)) return *address;
    // A name holds no NUL byte. The system's lookup would read the text only
    // up to it and find the host named by that part, so such a text is
    // unknown here, whichever socket layer is linked.
    if (Host.find('\0') != std::string::npos) RaiseSocketError(Wsa::HostNotFound);
    // The lookup reads the name in UTF-16, the window's text in UTF-8.
    const std::u16string name = Utf16FromUtf8(Host);
    std::uint32_t address = 0;
    int err = 0;
    if (!OnWaiting) {
        err = SocketApi::LookupIPv4(name, address);
    } else {
        // The lookup runs beside this thread, so the hook is called every
        // slice as in any other wait, and can leave it.
        BackgroundLookup lookup(name);
        while (!lookup.WaitFor(WaitSliceMs)) WaitOrAbandon();
        err = lookup.Result(address);
    }
    if (err != 0) RaiseSocketError(err);
    return address;
}

void TIdTCPClient::ConnectSocket(std::uint32_t address, std::uint16_t port)
{
    if (!OnWaiting) {
        if (const int err = SocketApi::Connect(socket_, address, port)) RaiseSocketError(err);
        return;
    }
    int err = SocketApi::ConnectStart(socket_, address, port);
    while (err == Wsa::EWouldBlock) {
        bool done = false;
        err = SocketApi::ConnectWait(socket_, WaitSliceMs, done);
        if (err == 0 && !done) {
            WaitOrAbandon();
            err = Wsa::EWouldBlock;
        }
    }
    if (err != 0) RaiseSocketError(err);
}

// Whether err says only that a slice of a wait ran out, and the wait goes on.
bool TIdTCPClient::KeepsWaiting(int err)
{
    if (!sliced_ || err != Wsa::EWouldBlock) return false;
    WaitOrAbandon();
    return true;
}

// Lets the hook look around; when it says stop, the socket is closed and the
// pending call ends by throwing OperationAbandoned.
void TIdTCPClient::WaitOrAbandon()
{
    if (OnWaiting()) return;
    if (socket_ != kInvalidSocket) CloseSocket();
    state_ = State::Closed;
    throw OperationAbandoned{};
}

bool TIdTCPClient::Connected() const { return state_ == State::Open; }

void TIdTCPClient::Disconnect()
{
    const CallInProgress call(busy_);
    if (socket_ != kInvalidSocket) CloseSocket();
    state_ = State::NotConnected;
    if (OnDisconnected) OnDisconnected();
}

void TIdTCPClient::CloseSocket()
{
    SocketApi::ShutdownSend(socket_);
    SocketApi::Close(socket_);
    socket_ = kInvalidSocket;
}

void TIdTCPClient::WriteLn(std::string_view line)
{
    const CallInProgress call(busy_);
    if (state_ == State::NotConnected) ThrowNotConnected();
    if (state_ == State::Closed) ThrowClosedGracefully();

    // One buffer, so a short line leaves in one segment.
    std::string out;
    out.reserve(line.size() + 2);
    out.append(line);
    out += "\r\n";
    std::size_t done = 0;
    while (done < out.size()) {
        std::size_t sent = 0;
        const int err = SocketApi::Send(socket_, out.data() + done, out.size() - done, sent);
        if (err != 0 && KeepsWaiting(err)) continue;
        if (err != 0) {
            if (err == Wsa::EShutdown || err == Wsa::EConnAborted || err == Wsa::EConnReset) {
                CloseSocket();
                state_ = State::Closed;
            }
            RaiseSocketError(err);
        }
        done += sent;
    }
}

std::string TIdTCPClient::ReadLn() { return std::string(ReadLnView()); }

std::string_view TIdTCPClient::ReadLnView()
{
    const CallInProgress call(busy_);
    const auto maxLength = static_cast<std::size_t>(MaxLineLength);
    for (;;) {
        if (const auto line = input_.ReadLine(maxLength, MaxLineAction)) return *line;
        if (state_ == State::NotConnected) ThrowNotConnected();
        if (state_ == State::Closed) ThrowClosedGracefully();
        if (!ReceiveOnce()) {
            // The connection ended with part of a line buffered: that part is
            // the last line the server sent, so hand it over rather than lose it.
            return input_.TakeAll();
        }
    }
}

std::int32_t TIdTCPClient::ReadInteger()
{
    const CallInProgress call(busy_);
    if (state_ == State::NotConnected) ThrowNotConnected();
    for (;;) {
        if (const auto value = input_.ReadInteger()) return *value;
        if (state_ == State::Closed) {
            if (input_.Size() == 0) ThrowClosedGracefully();
            ThrowNotConnected();
        }
        if (!ReceiveOnce()) ThrowClosedGracefully();
    }
}

std::size_t TIdTCPClient::InputBufferSize() const { return input_.Size(); }

// Waits for data and receives once into the buffer. Returns true when bytes
// arrived, or when a slice of the wait ran out and the wait goes on; false when the socket was
// closed (by the server, or by a receive failing as shut down or aborted) while bytes are still
// buffered. With an empty buffer those cases throw instead. The server's close raises
// OnDisconnected before anything is returned or thrown.
bool TIdTCPClient::ReceiveOnce()
{
    // Without a time limit the blocking receive is itself the wait, which
    // keeps an exchange at one send and one receive system call. With a
    // limit, wait first; a wait that fails or ends without data is a time-out.
    if (ReadTimeout > 0) {
        bool ready = false;
        if (SocketApi::WaitReadable(socket_, ReadTimeout, ready) != 0 || !ready) {
            throw Exception("Read Timeout", "EIdReadTimeout");
        }
    }
    const auto want = static_cast<std::size_t>(RecvBufferSize > 0 ? RecvBufferSize : 1);
    // The socket layer writes straight into the buffer's free space.
    const std::span<char> space = input_.Prepare(want);
    std::size_t received = 0;
    const int err = SocketApi::Receive(socket_, space.data(), want, received);
    ++receiveCount_;
    if (err != 0 && KeepsWaiting(err)) return true;
    if (err == 0 && received > 0) {
        input_.Commit(received);
        return true;
    }
    if (err == 0) {
        CloseSocket();
        state_ = State::Closed;
        if (OnDisconnected) OnDisconnected();
        if (input_.Size() == 0) ThrowClosedGracefully();
        return false;
    }
    if (err == Wsa::EShutdown || err == Wsa::EConnAborted) {
        CloseSocket();
        state_ = State::Closed;
        if (input_.Size() == 0) RaiseSocketError(err);
        return false;
    }
    // Any other failure, a reset included, leaves the connection open.
    RaiseSocketError(err);
}
