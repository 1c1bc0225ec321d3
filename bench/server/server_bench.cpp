// Figures of the cmdserver program, run as a child process with its log
// thrown away: answers per second over loopback with 1 and with 50 clients
// each sending "Time" and waiting for its answer, and the growth of its
// resident memory with 1,000 idle connections.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "serverprocess.h"

namespace {

constexpr int kIdleConnections = 1000;

// Enough descriptors for the idle connections on both ends; the server
// inherits the limit.
void raiseDescriptorLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t want = 2 * kIdleConnections + 256;
    if (limit.rlim_cur < want) {
        limit.rlim_cur = std::min(want, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// cmdserver on a port the system picks, with its log thrown away, stopped
// with SIGTERM at the end.
class BenchServer {
public:
    BenchServer() : process_(start()), port_(process_.readPort()) {}
    ~BenchServer() { process_.stop(SIGTERM); }

    std::uint16_t port() const { return port_; }

    // Resident memory in KiB, from /proc.
    long rssKib() const
    {
        std::ifstream status("/proc/" + std::to_string(process_.pid()) + "/status");
        std::string key;
        while (status >> key) {
            if (key == "VmRSS:") {
                long kib = 0;
                status >> kib;
                return kib;
            }
            status.ignore(1 << 16, '\n');
        }
        return -1;
    }

private:
    static ServerProcess start()
    {
        raiseDescriptorLimit();
        return ServerProcess(CMDSERVER_PATH, {"--port", "0"});
    }

    ServerProcess process_;
    std::uint16_t port_;
};

// A blocking connection that has read the greeting.
class Connection {
public:
    explicit Connection(std::uint16_t port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval limit{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        const int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            throw std::runtime_error("connect failed");
        }
        readLine();
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // One request-answer exchange; false if the server did not answer.
    bool exchange(const char *command, std::size_t len)
    {
        return send(fd_, command, len, MSG_NOSIGNAL) == static_cast<ssize_t>(len) && readLine();
    }

private:
    bool readLine()
    {
        // Answers here are short lines that arrive in one piece.
        char buf[256];
        std::size_t have = 0;
        while (have < sizeof buf) {
            const ssize_t n = recv(fd_, buf + have, sizeof buf - have, 0);
            if (n <= 0) return false;
            have += static_cast<std::size_t>(n);
            if (buf[have - 1] == '\n') return true;
        }
        return false;
    }

    int fd_ = -1;
};

BenchServer &sharedServer()
{
    static BenchServer server;
    return server;
}

void BM_TimeExchanges(benchmark::State &state)
{
    Connection conn(sharedServer().port());
    static constexpr char kCommand[] = "Time\r\n";
    for (auto _ : state) {
        if (!conn.exchange(kCommand, sizeof kCommand - 1)) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("items/s = answers/s, all clients together");
}
// Each client is a thread with its own connection, sending one command and
// waiting for its answer before the next.
BENCHMARK(BM_TimeExchanges)->Threads(1)->Threads(50)->UseRealTime()->MinTime(2.0);

void BM_IdleConnectionsMemory(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BenchServer server;  // a fresh one, so earlier traffic does not count
        const long before = server.rssKib();
        state.ResumeTiming();
        std::vector<std::unique_ptr<Connection>> idle;
        idle.reserve(kIdleConnections);
        for (int i = 0; i < kIdleConnections; ++i) {
            idle.push_back(std::make_unique<Connection>(server.port()));
        }
        state.PauseTiming();
        const long after = server.rssKib();
        state.counters["rss_before_KiB"] = static_cast<double>(before);
        state.counters["rss_after_KiB"] = static_cast<double>(after);
        state.counters["growth_B_per_conn"] =
            static_cast<double>(after - before) * 1024.0 / kIdleConnections;
        idle.clear();
        state.ResumeTiming();
    }
    state.SetLabel("1000 connections that only read the greeting");
}
BENCHMARK(BM_IdleConnectionsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
