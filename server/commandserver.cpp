#include "commandserver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "commands.h"
#include "gbk.h"
#include "linereader.h"

namespace {

// epoll keys below the first connection id.
constexpr std::uint64_t kListenKey = 0;
constexpr std::uint64_t kWakeKey = ~std::uint64_t{0};
constexpr std::uint64_t kStopKey = kWakeKey - 1;

// Receives per readiness report before other clients get their turn.
constexpr int kReceivesPerEvent = 4;
constexpr int kAcceptsPerEvent = 64;
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// Bytes of a client's line shown in the log.
constexpr std::size_t kLogLineMax = 200;

std::system_error sysError(const std::string &what, int err = errno)
{
    return std::system_error(err, std::generic_category(), what);
}

std::string addressText(const sockaddr *sa)
{
    char host[INET6_ADDRSTRLEN] = "?";
    unsigned port = 0;
    const bool v6 = sa->sa_family == AF_INET6;
    if (sa->sa_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(sa);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    } else if (v6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(sa);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        port = ntohs(in6->sin6_port);
    }
    std::string text;
    if (v6) text += '[';
    text += host;
    if (v6) text += ']';
    text += ':';
    text += std::to_string(port);
    return text;
}

}  // namespace

struct CommandServer::Connection {
    // Serving: reading and answering commands.
    // Finishing: a last answer is going out (after Quit, a refused line or the
    //   client's end of stream); its input is read and thrown away.
    // Draining: everything is sent and our side shut down; waiting for the
    //   client to close, reading and throwing away, until the deadline.
    enum class Phase { Serving, Finishing, Draining };

    Connection(std::uint64_t id, int fd, std::string peer, std::size_t maxLine)
        : id(id), fd(fd), peer(std::move(peer)), in(maxLine)
    {
    }

    std::uint64_t id;
    int fd;
    std::string peer;
    LineReader in;
    std::string out;
    std::size_t outPos = 0;  // bytes of `out` already sent
    Phase phase = Phase::Serving;
    bool peerClosed = false;
    bool registered = false;    // in the epoll set
    std::uint32_t watched = 0;  // epoll events asked for
    const char *closeReason = "";
    TimePoint deadline{};

    std::size_t pending() const { return out.size() - outPos; }
};

CommandServer::CommandServer(ServerOptions options) : options_(std::move(options))
{
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0) throw sysError("epoll_create1");
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        const int err = errno;
        ::close(epollFd_);
        throw sysError("eventfd", err);
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeKey;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    // Make sure the texts convert before the first client depends on them.
    greetingLine();
}

CommandServer::~CommandServer()
{
    for (auto &entry : connections_) ::close(entry.second->fd);
    if (listenFd_ >= 0) ::close(listenFd_);
    ::close(wakeFd_);
    ::close(epollFd_);
}

void CommandServer::listen()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(options_.port);
    const int rc = getaddrinfo(options_.address.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) {
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                "address " + options_.address + ": " + gai_strerror(rc));
    }
    const std::string where = options_.address + ":" + service;
    int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        freeaddrinfo(found);
        throw sysError("socket");
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int err = errno;
        freeaddrinfo(found);
        ::close(fd);
        throw sysError("cannot listen on " + where, err);
    }
    freeaddrinfo(found);

    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &len);
    boundAddress_ = addressText(reinterpret_cast<sockaddr *>(&bound));
    port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                        : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);

    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenKey;
    if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        const int err = errno;
        ::close(fd);
        throw sysError("epoll_ctl", err);
    }
    listenFd_ = fd;
}

std::string CommandServer::endpoint() const { return boundAddress_; }

void CommandServer::stop()
{
    const std::uint64_t one = 1;
    // A full counter already means "stop"; nothing to do if this fails.
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

void CommandServer::run(int stopFd)
{
    if (stopFd >= 0) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kStopKey;
        if (epoll_ctl(epollFd_, EPOLL_CTL_ADD, stopFd, &ev) != 0) throw sysError("epoll_ctl");
    }
    log("serving on " + boundAddress_);

    std::vector<epoll_event> events(256);
    bool stopping = false;
    while (!stopping) {
        const int n =
            epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()), waitTimeoutMs());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw sysError("epoll_wait");
        }
        for (int i = 0; i < n; ++i) {
            const std::uint64_t key = events[i].data.u64;
            if (key == kListenKey) {
                acceptClients();
            } else if (key == kWakeKey || key == kStopKey) {
                stopping = true;
            } else if (auto it = connections_.find(key); it != connections_.end()) {
                // A connection closed earlier in this batch is simply gone;
                // ids are never reused, so a stale event cannot reach another.
                onEvent(*it->second, events[i].events);
            }
        }
        expireDeadlines();
        if (acceptPaused_ && std::chrono::steady_clock::now() >= acceptResume_) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = kListenKey;
            epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &ev);
            acceptPaused_ = false;
        }
    }

    if (stopFd >= 0) epoll_ctl(epollFd_, EPOLL_CTL_DEL, stopFd, nullptr);
    std::vector<std::uint64_t> ids;
    for (const auto &entry : connections_) ids.push_back(entry.first);
    for (const auto id : ids) close(*connections_.at(id), "server stopping");
    log("stopped");
}

void CommandServer::acceptClients()
{
    for (int i = 0; i < kAcceptsPerEvent; ++i) {
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr *>(&peer), &len,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors or memory: the waiting client stays queued,
            // and accepting again at once would only spin.
            log(std::string("accept failed: ") + std::strerror(errno) + "; pausing");
            pauseAccepting(std::chrono::steady_clock::now() + kAcceptPause);
            return;
        }
        const int on = 1;
        // Answers are already gathered into one send per batch of commands.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (options_.socketSendBuffer > 0) {
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &options_.socketSendBuffer,
                       sizeof options_.socketSendBuffer);
        }
        const std::uint64_t id = nextId_++;
        auto conn = std::make_unique<Connection>(
            id, fd, addressText(reinterpret_cast<sockaddr *>(&peer)), options_.maxLine);
        Connection &c = *conn;
        connections_.emplace(id, std::move(conn));
        log(c.peer + " open");
        c.out = greetingLine();
        if (flush(c)) watch(c);
    }
}

void CommandServer::pauseAccepting(TimePoint until)
{
    epoll_event ev{};
    ev.events = 0;
    ev.data.u64 = kListenKey;
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &ev);
    acceptPaused_ = true;
    acceptResume_ = until;
}

void CommandServer::onEvent(Connection &c, std::uint32_t events)
{
    if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
        if (!receive(c)) return;
    }
    if (!flush(c)) return;
    if (c.pending() > options_.maxPendingOutput) {
        close(c, "dropped: not reading its answers");
        return;
    }
    if (c.phase != Connection::Phase::Serving && c.pending() == 0 && c.peerClosed) {
        close(c, c.closeReason);
        return;
    }
    watch(c);
}

// Reads what the client sent and answers it. Returns false when the
// connection was closed.
bool CommandServer::receive(Connection &c)
{
    char chunk[16384];
    for (int i = 0; i < kReceivesPerEvent && !c.peerClosed; ++i) {
        const bool serving = c.phase == Connection::Phase::Serving;
        const std::size_t want = serving ? std::min(sizeof chunk, c.in.room()) : sizeof chunk;
        if (want == 0) break;  // a zero-byte receive would look like the end of stream
        const ssize_t n = recv(c.fd, chunk, want, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            close(c, "receive failed");
            return false;
        }
        if (n == 0) {
            c.peerClosed = true;
            if (serving) beginClosing(c, "closed by client");
            break;
        }
        if (!serving) continue;  // after the last answer, input is ignored
        c.in.append(chunk, static_cast<std::size_t>(n));
        answerLines(c);
        // Answer as we go, so a burst of commands from a client that reads
        // its answers never piles up here.
        if (!flush(c)) return false;
        if (c.pending() > options_.maxPendingOutput) break;
    }
    return true;
}

void CommandServer::answerLines(Connection &c)
{
    bool haveClock = false;
    Clock clock;
    std::string_view line;
    for (;;) {
        switch (c.in.next(line)) {
            case LineReader::Status::NeedMore:
                return;
            case LineReader::Status::TooLong:
                log(c.peer + " line longer than " + std::to_string(options_.maxLine) + " bytes");
                c.out += lineTooLongLine();
                beginClosing(c, "line too long");
                return;
            case LineReader::Status::Line: {
                log(c.peer + " command \"" + gbkForLog(line.substr(0, kLogLineMax)) +
                    (line.size() > kLogLineMax ? "...\"" : "\""));
                if (!haveClock) {
                    clock = Clock::current();
                    haveClock = true;
                }
                Answer answer = answerCommand(line, clock);
                c.out += answer.bytes;
                if (answer.close) {
                    beginClosing(c, "quit");
                    return;
                }
                break;
            }
        }
    }
}

void CommandServer::beginClosing(Connection &c, const char *reason)
{
    c.phase = Connection::Phase::Finishing;
    c.closeReason = reason;
    c.deadline = std::chrono::steady_clock::now() + options_.closeGrace;
    c.in.reset();
    closing_.insert(c.id);
}

// Sends what is pending. Once a closing connection's last bytes are out, shuts
// down our side so the client reads the end of stream right after them.
// Returns false when the connection was closed.
bool CommandServer::flush(Connection &c)
{
    while (c.pending() > 0) {
        const ssize_t n = send(c.fd, c.out.data() + c.outPos, c.pending(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
            close(c, "send failed");
            return false;
        }
        c.outPos += static_cast<std::size_t>(n);
    }
    c.outPos = 0;
    c.out.clear();
    if (c.out.capacity() > 4096) std::string().swap(c.out);
    if (c.phase == Connection::Phase::Finishing) {
        // Closing while the client still sends would reset the connection
        // and could destroy the last answer on its way; so only our side is
        // shut here, and the close waits for the client's (or the deadline).
        shutdown(c.fd, SHUT_WR);
        c.phase = Connection::Phase::Draining;
    }
    return true;
}

void CommandServer::watch(Connection &c)
{
    std::uint32_t want = 0;
    if (!c.peerClosed) want |= EPOLLIN;
    if (c.pending() > 0) want |= EPOLLOUT;
    if (c.registered && want == c.watched) return;
    epoll_event ev{};
    ev.events = want;  // errors and hang-ups are reported in any case
    ev.data.u64 = c.id;
    epoll_ctl(epollFd_, c.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &ev);
    c.registered = true;
    c.watched = want;
}

void CommandServer::close(Connection &c, const char *reason)
{
    log(c.peer + " close (" + reason + ")");
    ::close(c.fd);  // also takes it out of the epoll set
    closing_.erase(c.id);
    connections_.erase(c.id);  // destroys c
}

void CommandServer::expireDeadlines()
{
    if (closing_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::uint64_t> late;
    for (const auto id : closing_) {
        if (connections_.at(id)->deadline <= now) late.push_back(id);
    }
    for (const auto id : late) {
        Connection &c = *connections_.at(id);
        close(c, c.pending() > 0 ? "dropped: last answer not taken in time" : c.closeReason);
    }
}

int CommandServer::waitTimeoutMs() const
{
    if (closing_.empty() && !acceptPaused_) return -1;
    TimePoint next = TimePoint::max();
    for (const auto id : closing_) next = std::min(next, connections_.at(id)->deadline);
    if (acceptPaused_) next = std::min(next, acceptResume_);
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000));
}

void CommandServer::log(const std::string &line) const
{
    if (options_.log) {
        options_.log(line);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char stamp[32];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &parts);
    std::string text(stamp, n);
    text += line;
    text += '\n';
    // One write per line, so lines from a busy server never interleave.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

int openStopSignalFd()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) throw sysError("pthread_sigmask");
    const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) throw sysError("signalfd");
    return fd;
}
