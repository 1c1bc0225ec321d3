// Accepting clients: a bounded batch per readiness report. A client past the
// limits (per source address, in all) is told so in one line and closed at
// once; so is one that comes when no descriptor is left, through the spare
// descriptor kept for that moment. Only when memory runs out does accepting
// pause a little.

#include <fcntl.h>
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

// One waiting client, non-blocking, and its address; invalid with errno set
// when none could be taken.
UniqueFd acceptOne(int listenFd, sockaddr_storage &peer)
{
    socklen_t len = sizeof peer;
    return UniqueFd(
        accept4(listenFd, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC));
}
}  // namespace

void CommandServer::acceptClients()
{
    for (int i = 0; i < kAcceptsPerEvent; ++i) {
        sockaddr_storage peer{};
        if (UniqueFd fd = acceptOne(listen_.get(), peer)) {
            admit(std::move(fd), reinterpret_cast<const sockaddr *>(&peer));
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        if ((errno == EMFILE || errno == ENFILE) && spare_) {
            // (Accepting fails so even with nobody waiting.)
            if (!refuseWithSpare()) return;
            continue;
        }
        // Out of memory (or descriptors, with no spare to be had): the
        // waiting client stays queued, and accepting again at once would
        // only spin.
        log_.line(std::string("accept failed: ") + std::strerror(errno) + "; pausing");
        pauseAccepting();
        return;
    }
}

// No descriptor is left: the spare makes room to take the waiting client
// and tell it, instead of leaving it queued while the listening socket stays
// readable. False when no client was waiting (or none could be taken).
bool CommandServer::refuseWithSpare()
{
    spare_.reset();
    sockaddr_storage peer{};
    UniqueFd fd = acceptOne(listen_.get(), peer);
    const bool accepted = static_cast<bool>(fd);
    if (accepted) {
        const auto *address = reinterpret_cast<const sockaddr *>(&peer);
        refuse(std::move(fd), hostText(address), addressText(address), serverFullLine(),
               "no descriptor left");
    }
    spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    return accepted;
}

void CommandServer::admit(UniqueFd fd, const sockaddr *address)
{
    std::string host = hostText(address);
    std::string peer = addressText(address);
    if (connections_.size() >= maxConnections_) {
        refuse(std::move(fd), host, peer, serverFullLine(), "server full");
        return;
    }
    Sources::Source *source = sources_.open(host);
    if (source == nullptr) {
        refuse(std::move(fd), host, peer, tooManyFromAddressLine(options_.maxPerAddress),
               "too many connections from its address");
        return;
    }
    const int on = 1;
    // Answers are already gathered into one send per batch of commands.
    setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (options_.socketSendBuffer > 0) {
        setsockopt(fd.get(), SOL_SOCKET, SO_SNDBUF, &options_.socketSendBuffer,
                   sizeof options_.socketSendBuffer);
    }
    const std::uint64_t id = nextId_++;
    auto conn = std::make_unique<Connection>(id, std::move(fd), std::move(peer), *source,
                                             options_.maxLine, options_.maxOutputBuffer);
    Connection &c = *conn;
    connections_.emplace(id, std::move(conn));
    if (Sources::admitEvent(*source, std::chrono::steady_clock::now(), log_)) {
        log_.line(c.peer() + " open");
    }
    c.queue(greetingLine());
    if (sendPending(c)) endTurn(c);
}

// One line saying why, sent if the socket takes it at once, and the close.
void CommandServer::refuse(UniqueFd fd, const std::string &host, const std::string &peer,
                           const std::string &line, const char *why)
{
    // A line that does not fit the socket's buffer now is not waited for.
    [[maybe_unused]] const ssize_t n =
        ::send(fd.get(), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sources_.admitEvent(host, std::chrono::steady_clock::now(), log_)) {
        log_.line(peer + " refused (" + why + ")");
    }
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
