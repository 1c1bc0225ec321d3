// Throughput of the command server against a minimal epoll loop that answers
// each line with a fixed line, written here as the floor of what a server
// can do. Both run in this process on a thread pinned to CPU 0; the clients
// run pinned to CPU 1. Runs alternate between the two, with 1 and with 50
// clients each sending "Time" and waiting for the answer, and the figure is
// the server's time per answer over the loop's, round by round.

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "commandserver.h"
#include "loopback.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kRounds = 7;
constexpr auto kRunTime = std::chrono::milliseconds(1000);

void pinToCpu(int cpu)
{
    const int cpus = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu % std::max(cpus, 1), &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// The floor: level-triggered epoll, one receive per readiness report, each
// complete line answered with the same fixed line in one send. No log, no
// limits, no per-command work.
class MinimalLoop {
public:
    MinimalLoop()
    {
        const LoopbackListener l = ListenOnLoopback(SOMAXCONN);
        listenFd_ = l.fd;
        port_ = l.port;
        epollFd_ = epoll_create1(EPOLL_CLOEXEC);
        add(listenFd_);
        thread_ = std::thread([this] { run(); });
    }
    ~MinimalLoop()
    {
        stop_ = true;
        thread_.join();
        ::close(epollFd_);
        ::close(listenFd_);
    }
    std::uint16_t port() const { return port_; }

private:
    void add(int fd) const
    {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
    }
    void run()
    {
        pinToCpu(0);
        epoll_event events[256];
        while (!stop_) {
            const int n = epoll_wait(epollFd_, events, 256, 50);
            for (int i = 0; i < n; ++i) serve(events[i].data.fd);
        }
    }
    void serve(int fd)
    {
        if (fd == listenFd_) {
            const int c = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (c >= 0) add(c);
            return;
        }
        char in[4096];
        const ssize_t n = recv(fd, in, sizeof in, 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        static constexpr char kAnswer[] = "12:34:56\r\n";
        std::string out;
        for (ssize_t i = 0; i < n; ++i) {
            if (in[i] == '\n') out.append(kAnswer, sizeof kAnswer - 1);
        }
        if (!out.empty()) send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    }

    int listenFd_ = -1;
    int epollFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The command server as shipped, its log written to /dev/null.
class ServerUnderTest {
public:
    ServerUnderTest() : devNull_(::open("/dev/null", O_WRONLY | O_CLOEXEC))
    {
        ServerOptions options;
        options.port = 0;
        options.logFd = devNull_.get();
        server_ = std::make_unique<CommandServer>(options);
        server_->listen();
        thread_ = std::thread([this] {
            pinToCpu(0);
            server_->run();
        });
    }
    ~ServerUnderTest()
    {
        server_->stop();
        thread_.join();
    }
    std::uint16_t port() const { return server_->port(); }

private:
    UniqueFd devNull_;
    std::unique_ptr<CommandServer> server_;
    std::thread thread_;
};

int connectTo(std::uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (!TestSockets::Connect(fd, port)) {
        throw std::runtime_error("connect failed");
    }
    return fd;
}

// Reads until a line end; answers here are short and come in one piece.
bool readAnswer(int fd)
{
    char buf[512];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    return n > 0 && buf[n - 1] == '\n';
}

// `clients` connections exchange "Time" with the server on `port` for the
// run time; returns the answers per second of all of them together.
double answersPerSecond(std::uint16_t port, int clients, bool greets)
{
    std::atomic<bool> stop{false};
    std::atomic<long> total{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            pinToCpu(1);
            const int fd = connectTo(port);
            if (greets) readAnswer(fd);
            static constexpr char kCommand[] = "Time\r\n";
            long count = 0;
            while (!stop && send(fd, kCommand, sizeof kCommand - 1, MSG_NOSIGNAL) > 0 &&
                   readAnswer(fd)) {
                ++count;
            }
            total += count;
            ::close(fd);
        });
    }
    const auto start = SteadyClock::now();
    std::this_thread::sleep_for(kRunTime);
    stop = true;
    for (auto &t : threads) t.join();
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    return static_cast<double>(total) / seconds;
}

void compare(int clients, const MinimalLoop &loop, const ServerUnderTest &server)
{
    std::vector<double> ratios;
    double loopRate = 0;
    double serverRate = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Alternate which goes first, so a drift in machine load favours neither.
        double l = 0;
        double s = 0;
        if (round % 2 == 0) {
            l = answersPerSecond(loop.port(), clients, false);
            s = answersPerSecond(server.port(), clients, true);
        } else {
            s = answersPerSecond(server.port(), clients, true);
            l = answersPerSecond(loop.port(), clients, false);
        }
        loopRate += l / kRounds;
        serverRate += s / kRounds;
        ratios.push_back(l / s);  // time per answer, server over loop
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf(
        "%2d client(s): loop %8.0f answers/s, server %8.0f answers/s; time per answer "
        "server/loop: median %.3fx (min %.3f, max %.3f, %d rounds); goal <= 1.10x: %s\n",
        clients, loopRate, serverRate, ratios[ratios.size() / 2], ratios.front(), ratios.back(),
        kRounds, ratios[ratios.size() / 2] <= 1.10 ? "met" : "NOT met");
}

}  // namespace

int main()
{
    MinimalLoop loop;
    ServerUnderTest server;
    for (const int clients : {1, 50}) compare(clients, loop, server);
    return 0;
}
