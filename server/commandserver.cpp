// The loop: waiting for events, handing each to its connection's turn, the
// connections with work left over, deadlines and the stop.

#include "commandserver.h"

#include <fcntl.h>
// sigset_t, sigaddset and pthread_sigmask are POSIX: <csignal> lacks them.
#include <signal.h>  // NOLINT(modernize-deprecated-headers)
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/signalfd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "commands.h"
#include "connection.h"
#include "listener.h"
#include "serverkeys.h"

namespace {

std::system_error sysError(const std::string &what, int err = errno)
{
    return std::system_error(err, std::generic_category(), what);
}

// Descriptors kept for the server's own use: standard streams, epoll, its
// wake and signal descriptors, the listening socket, the spare, and a few
// more for what the C library may open.
constexpr rlim_t kOwnDescriptors = 32;

std::size_t connectionLimit(std::size_t asked)
{
    if (asked > 0) return asked;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::size_t{1} << 20;
    }
    const rlim_t fds = limit.rlim_cur;
    return static_cast<std::size_t>(fds > 2 * kOwnDescriptors ? fds - kOwnDescriptors : fds / 2);
}

void addToEpoll(int epollFd, int fd, std::uint64_t key)
{
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = key;
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) throw sysError("epoll_ctl");
}

}  // namespace

CommandServer::CommandServer(ServerOptions options)
    : options_(std::move(options)),
      log_(options_),
      inputBudget_(options_.inputBudget),
      maxConnections_(connectionLimit(options_.maxConnections)),
      sources_(options_.maxPerAddress)
{
    spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    epoll_.reset(epoll_create1(EPOLL_CLOEXEC));
    if (!epoll_) throw sysError("epoll_create1");
    wake_.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake_) throw sysError("eventfd");
    addToEpoll(epoll_.get(), wake_.get(), kWakeKey);
    // Make sure the texts convert before the first client depends on them.
    greetingLine();
}

CommandServer::~CommandServer() = default;

void CommandServer::listen()
{
    ListeningSocket bound = listenOn(options_.address, options_.port);
    addToEpoll(epoll_.get(), bound.fd.get(), kListenKey);
    listen_ = std::move(bound.fd);
    boundAddress_ = std::move(bound.endpoint);
    port_ = bound.port;
}

void CommandServer::stop()
{
    const std::uint64_t one = 1;
    // A full counter already means "stop"; nothing to do if this fails.
    [[maybe_unused]] const ssize_t n = write(wake_.get(), &one, sizeof one);
}

void CommandServer::run(int stopFd)
{
    if (stopFd >= 0) addToEpoll(epoll_.get(), stopFd, kStopKey);
    log_.line("serving on " + boundAddress_);
    std::vector<epoll_event> events(256);
    bool stopping = false;
    while (!stopping) {
        log_.flush();
        const int n = epoll_wait(epoll_.get(), events.data(), static_cast<int>(events.size()),
                                 waitTimeoutMs());
        if (n < 0 && errno != EINTR) throw sysError("epoll_wait");
        ++pass_;
        for (int i = 0; i < n; ++i) stopping = dispatch(events[i]) || stopping;
        serveWaiting();
        expireDeadlines();
        resumeAcceptingWhenDue();
        sweepSourcesWhenDue();
    }
    // The caller's descriptor leaves the set; if that fails, nothing is lost:
    // the set is not waited on again.
    if (stopFd >= 0) epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, stopFd, nullptr);
    shutDownAll();
}

// Returns true when the event asks the server to stop.
bool CommandServer::dispatch(const epoll_event &event)
{
    const std::uint64_t key = event.data.u64;
    if (key == kListenKey) {
        acceptClients();
    } else if (key == kWakeKey || key == kStopKey) {
        return true;
    } else if (auto it = connections_.find(key); it != connections_.end()) {
        // A connection closed earlier in this pass is simply gone; ids are
        // never reused, so a stale event cannot reach another.
        turn(*it->second, (event.events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0);
    }
    return false;
}

// Connections whose last turn ended with complete lines still unanswered get
// another turn now, unless an event already gave them one this pass.
void CommandServer::serveWaiting()
{
    const std::vector<std::uint64_t> ids = std::exchange(waiting_, {});
    for (const auto id : ids) {
        const auto it = connections_.find(id);
        if (it == connections_.end()) continue;
        Connection &c = *it->second;
        c.queued = false;
        if (!c.linesWaiting) continue;
        if (c.lastPass == pass_) {
            queueForNextPass(c);  // had its turn; keeps its place for the next
        } else {
            turn(c, false);
        }
    }
}

void CommandServer::shutDownAll()
{
    std::vector<std::uint64_t> ids;
    ids.reserve(connections_.size());
    for (const auto &entry : connections_) ids.push_back(entry.first);
    for (const auto id : ids) close(*connections_.at(id), "server stopping");
    sources_.reportAll(log_);
    log_.line("stopped");
    log_.finish();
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
        close(c, c.outputPending() ? "dropped: last answer not taken in time" : c.closeReason);
    }
}

// Counts of log lines left out are logged within a second or so of the
// second they belong to, even when no other event comes.
void CommandServer::sweepSourcesWhenDue()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < nextSweep_) return;
    sources_.sweep(now, log_);
    nextSweep_ = now + std::chrono::seconds(1);
}

int CommandServer::waitTimeoutMs() const
{
    if (!waiting_.empty()) return 0;
    if (closing_.empty() && !acceptPaused_ && sources_.empty()) return -1;
    TimePoint next = sources_.empty() ? TimePoint::max() : nextSweep_;
    for (const auto id : closing_) next = std::min(next, connections_.at(id)->deadline);
    if (acceptPaused_) next = std::min(next, acceptResume_);
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000));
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
