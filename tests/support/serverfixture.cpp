/*
 * Runs a CommandServer on its own thread inside the test process and gives tests a plain blocking
 * socket to talk to a server with. RunningServer collects log lines under a mutex, so that a test
 * can copy them while the server is running. RawClient receives into buffer_ through fill(), and
 * its read methods cut their results off the front, leaving any rest for the next call.
 */
#include "serverfixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "loopback.h"

RunningServer::RunningServer(ServerOptions options)
{
    options.address = "127.0.0.1";
    options.port = 0;
    options.log = [this](std::string_view line) {
        std::lock_guard lock(mutex_);
        log_.emplace_back(line);
    };
    server_ = std::make_unique<CommandServer>(std::move(options));
    // listen() and port() run before the thread starts, so port_ is set once the constructor
    // returns.
    server_->listen();
    port_ = server_->port();
    thread_ = std::thread([this] { server_->run(); });
}

RunningServer::~RunningServer()
{
    server_->stop();
    thread_.join();
}

std::vector<std::string> RunningServer::logLines() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

bool RunningServer::waitForLog(const std::string &text, std::chrono::milliseconds limit) const
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Looks before checking the time, so a limit of zero still searches the log once.
    for (;;) {
        for (const auto &line : logLines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// sin_port stays 0, so the system picks the local port. inet_pton returns 1 only for a valid
// dotted IPv4 address; other text gives false.
bool bindToSource(int fd, const char *source)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    return inet_pton(AF_INET, source, &address.sin_addr) == 1 &&
           bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

RawClient::RawClient(std::uint16_t port, int receiveBuffer, const char *source)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket failed");
    if (source != nullptr && !bindToSource(fd_, source)) {
        ::close(fd_);
        throw std::runtime_error(std::string("cannot bind to ") + source);
    }
    // Set before connecting, because TCP settles its window scale during the handshake.
    if (receiveBuffer > 0) {
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    timeval limit{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (!TestSockets::Connect(fd_, port)) {
        ::close(fd_);
        throw std::runtime_error("connect failed");
    }
}

RawClient::~RawClient() { ::close(fd_); }

bool RawClient::sendAll(const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void RawClient::shutdownSend() { shutdown(fd_, SHUT_WR); }

bool RawClient::fill()
{
    if (closed_) return false;
    char chunk[65536];
    ssize_t n;
    do {
        n = recv(fd_, chunk, sizeof chunk, 0);
    } while (n < 0 && errno == EINTR);
    // A time-out leaves closed_ false, so a later read can try again, whereas end of stream or
    // another error stops further receives for good.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;  // timed out
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::string RawClient::readLine()
{
    std::size_t lf;
    // With ab, LF, cd buffered, the result is ab plus its LF, and cd stays for the next read. On
    // time-out or close the result is empty and a partial line remains in buffer_.
    while ((lf = buffer_.find('\n')) == std::string::npos) {
        if (!fill()) return {};
    }
    std::string line = buffer_.substr(0, lf + 1);
    buffer_.erase(0, lf + 1);
    return line;
}

std::string RawClient::readExactly(std::size_t n)
{
    while (buffer_.size() < n && fill()) {
    }
    // Holds fewer than n bytes when fill() gave up early; erasing by bytes.size() removes just
    // those.
    std::string bytes = buffer_.substr(0, n);
    buffer_.erase(0, bytes.size());
    return bytes;
}

std::string RawClient::readToClose()
{
    // Bounded: each receive waits at most the socket's time-out and ends the
    // loop when it brings nothing; the count caps a server that never stops.
    for (int i = 0; i < 100000 && fill(); ++i) {
    }
    std::string bytes;
    bytes.swap(buffer_);
    return bytes;
}
