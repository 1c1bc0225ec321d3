// Accepting clients: a bounded batch per readiness report, and a short pause
// when the system has no descriptors or memory left for another.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "commands.h"
#include "commandserver.h"
#include "connection.h"
#include "listener.h"
#include "serverkeys.h"

namespace {
constexpr int kAcceptsPerEvent = 64;
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
}  // namespace

void CommandServer::acceptClients()
{
    for (int i = 0; i < kAcceptsPerEvent; ++i) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        const int fd = accept4(listen_.get(), reinterpret_cast<sockaddr *>(&peer), &len,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(fd, addressText(reinterpret_cast<const sockaddr *>(&peer)));
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        // Out of descriptors or memory: the waiting client stays queued,
        // and accepting again at once would only spin.
        log_.line(std::string("accept failed: ") + std::strerror(errno) + "; pausing");
        pauseAccepting();
        return;
    }
}

void CommandServer::admit(int fd, std::string peer)
{
    UniqueFd owned(fd);
    const int on = 1;
    // Answers are already gathered into one send per batch of commands.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (options_.socketSendBuffer > 0) {
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &options_.socketSendBuffer,
                   sizeof options_.socketSendBuffer);
    }
    const std::uint64_t id = nextId_++;
    auto conn = std::make_unique<Connection>(id, std::move(owned), std::move(peer),
                                             options_.maxLine, options_.maxOutputBuffer);
    Connection &c = *conn;
    connections_.emplace(id, std::move(conn));
    log_.line(c.peer() + " open");
    c.queue(greetingLine());
    if (sendPending(c)) endTurn(c);
}

void CommandServer::pauseAccepting()
{
    epoll_event ev{};
    ev.events = 0;
    ev.data.u64 = kListenKey;
    if (epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, listen_.get(), &ev) != 0) {
        log_.line(std::string("cannot pause accepting: ") + std::strerror(errno));
        return;
    }
    acceptPaused_ = true;
    acceptResume_ = std::chrono::steady_clock::now() + kAcceptPause;
}

void CommandServer::resumeAcceptingWhenDue()
{
    if (!acceptPaused_ || std::chrono::steady_clock::now() < acceptResume_) return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenKey;
    if (epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, listen_.get(), &ev) != 0) {
        // Tried again after another pause.
        log_.line(std::string("cannot resume accepting: ") + std::strerror(errno));
        acceptResume_ = std::chrono::steady_clock::now() + kAcceptPause;
        return;
    }
    acceptPaused_ = false;
}
