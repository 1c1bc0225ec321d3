#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "inputreader.h"
#include "socketapi.h"

// A blocking TCP client for a line-oriented server. Every call runs on the
// caller's thread and returns only when its bytes have gone out or come in.
//
// Received bytes wait in an input buffer until a read takes them, so a line
// that arrives together with the previous one is returned without another
// receive. The buffer survives a disconnect and is emptied by the next connect.
//
// Failures are thrown as Exception with the text the user reads.
//
// One call at a time: a call made while another is still running (from the
// wait hook, OnDisconnected, or anything they run) fails at once with
// "Another call of the TCP client is still running." and changes nothing.
// Only OnConnected may call in, as it runs once the connection is made.
class TIdTCPClient {
public:
    TIdTCPClient();
    // Closes an open connection as Disconnect does, but without OnDisconnected.
    ~TIdTCPClient();

    TIdTCPClient(const TIdTCPClient &) = delete;
    TIdTCPClient &operator=(const TIdTCPClient &) = delete;

    std::string Host;       // the bytes of a host name or dotted address
    std::int32_t Port = 0;  // only its low 16 bits reach the connect
    int MaxLineLength = 16384;
    int RecvBufferSize = 32768;
    int ReadTimeout = 0;                           // 0 waits without a limit
    TIdMaxLineAction MaxLineAction = maException;  // what ReadLn does with an over-long line

    // Raised inside Connect once the socket is connected; Connect returns
    // only after it has returned, and fails if it throws.
    std::function<void()> OnConnected;
    // Raised by Disconnect, and by a read that meets the server's close
    // before that read returns or fails.
    std::function<void()> OnDisconnected;
    // Called about every WaitSliceMs while a connect, send or receive waits
    // on the network, when set before Connect. Returning false abandons the
    // operation: the socket is closed with nothing more sent, no event is
    // raised, and the call throws OperationAbandoned. The name lookup of a
    // connect is waited for the same way: it runs on a thread of its own,
    // which a connect that is left lets finish alone. Without a hook, calls
    // block until their bytes have moved, the lookup included. The wait of a
    // ReadTimeout does not call it.
    std::function<bool()> OnWaiting;
    static constexpr int WaitSliceMs = 100;

    void Connect();
    // True while a connection exists and its socket is open. Never touches
    // the network, so a server's close shows only after a read has met it.
    bool Connected() const;
    // Shuts the socket down for sending and closes it, ignoring errors, then
    // raises OnDisconnected, also when no socket was open. Fails only as a
    // call made while another runs.
    void Disconnect();

    // Sends the bytes of line followed by CR LF.
    void WriteLn(std::string_view line);
    // Returns the bytes up to the next LF, without the LF and one CR before it.
    std::string ReadLn();
    // As ReadLn, without a copy: the view stays valid until the next read,
    // connect or the component's end.
    std::string_view ReadLnView();
    // Reads 4 bytes in network byte order as a signed 32-bit integer.
    std::int32_t ReadInteger();

    // Bytes received and not yet taken by a read.
    std::size_t InputBufferSize() const;
    // How many receives this connection has asked the socket for.
    std::uint64_t ReceiveCount() const { return receiveCount_; }

private:
    // NotConnected: never connected, or the user disconnected.
    // Open: connected.
    // Closed: a connection exists but its socket was closed by a failed
    // connect, the server's close or a socket error.
    enum class State { NotConnected, Open, Closed };

    bool ReceiveOnce();
    void OpenConnection();
    void CloseAfterFailedConnect();
    std::uint32_t ResolveHost();
    void ConnectSocket(std::uint32_t address, std::uint16_t port);
    bool KeepsWaiting(int err);
    void WaitOrAbandon();
    void CloseSocket();

    State state_ = State::NotConnected;
    SocketHandle socket_ = kInvalidSocket;
    bool sliced_ = false;  // sends and receives return after WaitSliceMs
    bool busy_ = false;    // a call is running
    InputReader input_;
    std::uint64_t receiveCount_ = 0;
};
