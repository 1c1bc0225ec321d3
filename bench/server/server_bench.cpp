// Figures of the cmdserver program, run as a child process with its log
// thrown away: answers per second over loopback with 1 and with 50 clients
// each sending "Time" and waiting for its answer, and the growth of its
// resident memory with 1,000 idle connections.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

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

class ServerProcess {
public:
    ServerProcess()
    {
        raiseDescriptorLimit();
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char *argv[] = {const_cast<char *>(CMDSERVER_PATH), const_cast<char *>("--port"),
                        const_cast<char *>("0"), nullptr};
        const int rc = posix_spawn(&pid_, CMDSERVER_PATH, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) throw std::runtime_error("cannot start " CMDSERVER_PATH);

        // "listening on 127.0.0.1:PORT"
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 5000) > 0 &&
               read(out[0], &c, 1) == 1) {
            line += c;
        }
        ::close(out[0]);
        const auto colon = line.rfind(':');
        if (colon == std::string::npos) throw std::runtime_error("server did not start");
        port_ = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
    }
    ~ServerProcess()
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    std::uint16_t port() const { return port_; }

    // Resident memory in KiB, from /proc.
    long rssKib() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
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
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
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

ServerProcess &sharedServer()
{
    static ServerProcess server;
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
        ServerProcess server;  // a fresh one, so earlier traffic does not count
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
