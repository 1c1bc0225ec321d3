// The cmdserver program under the attacks a hostile client can make, one
// fresh server each, bounded in time, on loopback only. For each: a probe
// that sends "Date" every 20 ms and connects afresh every 200 ms reports its
// round trips; the server's log is counted; its peak resident memory and CPU
// time are read from /proc. The server and the probe are pinned to CPU 0,
// the attackers to CPU 1. The attackers connect from 127.0.0.2 and the
// probe from 127.0.0.1, so the server's limits per source address apply to
// the attack and not to the probe. The first run has no attack: its round
// trips are what the machine gives without one.

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "serverprocess.h"

namespace {

using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

void pinThread(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu % std::max(1, static_cast<int>(std::thread::hardware_concurrency())), &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

void raiseDescriptorLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// An attacker's connection, from 127.0.0.2 unless another 127.0.0.`host`
// is given.
int connectNonBlocking(std::uint16_t port, int receiveBuffer = 0, int host = 2)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(0x7F000000U | static_cast<std::uint32_t>(host));
    bind(fd, reinterpret_cast<const sockaddr *>(&source), sizeof source);
    if (receiveBuffer > 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    TestSockets::Connect(fd, port);  // completes later
    return fd;
}

// cmdserver with its standard error counted by a thread, pinned to CPU 0.
class Server {
public:
    explicit Server(int descriptorLimit = 0) : log_(makePipe())
    {
        // The limit is set before the program starts, as it reads it then.
        const std::string limit = descriptorLimit > 0 ? std::to_string(descriptorLimit) : "";
        process_ = std::make_unique<ServerProcess>(
            "/bin/sh",
            std::vector<std::string>{"-c",
                                     "[ -z \"$1\" ] || ulimit -n \"$1\"; exec \"$0\" --port 0",
                                     CMDSERVER_PATH, limit},
            log_[1]);
        ::close(log_[1]);
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(0, &set);
        sched_setaffinity(process_->pid(), sizeof set, &set);
        port_ = process_->readPort();
        reader_ = std::thread([this] { countLog(); });
    }
    ~Server()
    {
        process_->stop(SIGTERM);
        reader_.join();
        ::close(log_[0]);
    }
    std::uint16_t port() const { return port_; }
    bool alive() { return process_->exitStatus() == -1; }
    long long logBytes() const { return logBytes_; }
    std::string status(const char *key) const
    {
        std::ifstream in("/proc/" + std::to_string(process_->pid()) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(key, 0) == 0) return line.substr(std::strlen(key));
        }
        return "?";
    }
    long peakRssKib() const { return std::atol(status("VmHWM:").c_str()); }
    // User plus system CPU seconds so far.
    double cpuSeconds() const
    {
        std::ifstream in("/proc/" + std::to_string(process_->pid()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        std::vector<std::string> fields;
        std::string field;
        for (char c : text.substr(close + 2)) {
            if (c == ' ') {
                fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        if (fields.size() < 13) return 0;
        const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
        return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
    }

private:
    static std::array<int, 2> makePipe()
    {
        std::array<int, 2> fds{};
        if (pipe2(fds.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        return fds;
    }
    void countLog()
    {
        char buf[65536];
        ssize_t n;
        while ((n = read(log_[0], buf, sizeof buf)) > 0) logBytes_ += n;
    }

    std::array<int, 2> log_;
    std::unique_ptr<ServerProcess> process_;
    std::uint16_t port_ = 0;
    std::atomic<long long> logBytes_{0};
    std::thread reader_;
};

// The well-behaved client: "Date" every 20 ms, a fresh connection every
// 200 ms, every wait at most 10 s.
class Probe {
public:
    explicit Probe(std::uint16_t port) : port_(port), thread_([this] { run(); }) {}
    ~Probe() { finish(); }
    void finish()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::string summary()
    {
        finish();
        if (rtts_.empty()) return "probe: no answers, " + std::to_string(failures_) + " failures";
        std::sort(rtts_.begin(), rtts_.end());
        const auto at = [&](double q) {
            return rtts_[static_cast<std::size_t>(q * (rtts_.size() - 1))];
        };
        char text[200];
        std::snprintf(text, sizeof text,
                      "probe: %zu round trips, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d failures",
                      rtts_.size(), at(0.5), at(0.99), rtts_.back(), failures_);
        return text;
    }
    double p99() const
    {
        return rtts_.empty() ? 1e9 : rtts_[static_cast<std::size_t>(0.99 * (rtts_.size() - 1))];
    }
    double max() const { return rtts_.empty() ? 1e9 : rtts_.back(); }

private:
    static bool readLine(int fd)
    {
        char c;
        for (int i = 0; i < 4096; ++i) {
            if (recv(fd, &c, 1, 0) != 1) return false;
            if (c == '\n') return true;
        }
        return false;
    }
    void session()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval limit{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (!TestSockets::Connect(fd, port_) || !readLine(fd)) {
            ++failures_;
            ::close(fd);
            std::this_thread::sleep_for(Ms(20));
            return;
        }
        for (int i = 0; i < 10 && !stop_; ++i) {
            const auto start = SteadyClock::now();
            if (send(fd, "Date\r\n", 6, MSG_NOSIGNAL) != 6 || !readLine(fd)) {
                ++failures_;
                break;
            }
            rtts_.push_back(
                std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
            std::this_thread::sleep_for(Ms(20));
        }
        ::close(fd);
    }
    void run()
    {
        // Beside the server, not among the attackers: the round trip then
        // shows the server's delay, not the attackers' share of their CPU.
        pinThread(0);
        while (!stop_) session();
    }

    std::uint16_t port_;
    std::atomic<bool> stop_{false};
    std::vector<double> rtts_;
    int failures_ = 0;
    std::thread thread_;
};

// Client threads that run `body` on CPU 1 until the attack ends.
class Attackers {
public:
    Attackers(int threads, std::function<void(const std::atomic<bool> &)> body)
    {
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this, body] {
                pinThread(1);
                body(stop_);
            });
        }
    }
    ~Attackers()
    {
        stop_ = true;
        for (auto &t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Sends `bytes` over and over and never reads; reconnects when dropped.
void floodNeverReading(std::uint16_t port, const std::string &bytes, const std::atomic<bool> &stop)
{
    int fd = connectNonBlocking(port);
    while (!stop) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != ENOTCONN) {
            ::close(fd);
            fd = connectNonBlocking(port);
        }
        if (n <= 0) std::this_thread::sleep_for(Ms(1));
    }
    ::close(fd);
}

// Holds `count` connections, each given `first` once, until the attack ends.
// With `hosts` > 1 they come from that many addresses (127.0.0.2 on), so
// that they pass the server's limit per address.
void holdConnections(std::uint16_t port, int count, const std::string &first,
                     const std::atomic<bool> &stop, int hosts = 1)
{
    std::vector<int> fds;
    for (int i = 0; i < count && !stop; ++i) {
        const int fd = connectNonBlocking(port, 0, 2 + i % hosts);
        if (fd < 0) break;
        fds.push_back(fd);
    }
    std::this_thread::sleep_for(Ms(100));  // let the connects complete
    for (const int fd : fds) {
        if (!first.empty()) send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    }
    while (!stop) std::this_thread::sleep_for(Ms(10));
    for (const int fd : fds) ::close(fd);
}

struct Attack {
    const char *name;
    int threads;
    std::function<void(std::uint16_t, const std::atomic<bool> &)> body;
    Ms duration;
    int descriptorLimit = 0;
};

std::string repeated(const std::string &unit, std::size_t total)
{
    std::string bytes;
    while (bytes.size() < total) bytes += unit;
    return bytes;
}

std::vector<Attack> attacks()
{
    const std::string newlines(65536, '\n');
    return {
        {"no attack (the machine's own figures)", 0,
         [](std::uint16_t, const std::atomic<bool> &) {}, Ms(3000)},
        {"50 clients send \"\\n\" x 65536 over and over, never read", 50,
         [newlines](std::uint16_t port, const std::atomic<bool> &stop) {
             floodNeverReading(port, newlines, stop);
         },
         Ms(10000)},
        {"one client pipelines Time and reads slowly (backlog kept)", 1,
         [](std::uint16_t port, const std::atomic<bool> &stop) {
             const std::string batch = repeated("Time\r\n", 65536);
             int fd = connectNonBlocking(port, 4096);
             char buf[2048];
             while (!stop) {
                 if (send(fd, batch.data(), batch.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN &&
                     errno != ENOTCONN) {
                     ::close(fd);
                     fd = connectNonBlocking(port, 4096);
                 }
                 recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                 std::this_thread::sleep_for(Ms(1));
             }
             ::close(fd);
         },
         Ms(5000)},
        {"5,000 clients from 100 addresses each hold a 16 KiB partial line", 10,
         [](std::uint16_t port, const std::atomic<bool> &stop) {
             holdConnections(port, 500, std::string(16383, 'x'), stop, 100);
         },
         Ms(6000)},
        {"5,000 idle connections from 100 addresses", 10,
         [](std::uint16_t port, const std::atomic<bool> &stop) {
             holdConnections(port, 500, "", stop, 100);
         },
         Ms(4000)},
        {"1-byte dribbles from 50 clients", 50,
         [](std::uint16_t port, const std::atomic<bool> &stop) {
             const int fd = connectNonBlocking(port);
             for (int i = 0; !stop; ++i) {
                 send(fd, i % 40 == 39 ? "\n" : "x", 1, MSG_NOSIGNAL);
                 std::this_thread::sleep_for(Ms(1));
             }
             ::close(fd);
         },
         Ms(4000)},
        {"100 MB without LF", 1,
         [](std::uint16_t port, const std::atomic<bool> &stop) {
             const std::string chunk(1 << 20, 'x');
             const int fd = connectNonBlocking(port);
             for (long sent = 0; !stop && sent < 100L * (1 << 20);) {
                 const ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                 if (n > 0) sent += n;
                 if (n < 0 && errno != EAGAIN && errno != ENOTCONN) break;
                 if (n <= 0) std::this_thread::sleep_for(Ms(1));
             }
             ::close(fd);
         },
         Ms(4000)},
        {"resets mid-answer, 20 clients", 20,
         [](std::uint16_t port, const std::atomic<bool> &stop) {
             const std::string batch = repeated("Date\r\n", 60000);
             while (!stop) {
                 const int fd = connectNonBlocking(port);
                 std::this_thread::sleep_for(Ms(2));
                 send(fd, batch.data(), batch.size(), MSG_NOSIGNAL);
                 std::this_thread::sleep_for(Ms(2));
                 const linger reset{1, 0};
                 setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                 ::close(fd);
             }
         },
         Ms(4000)},
        // The attacker holds its share (64) of the 224 seats; the rest of
        // its connections are refused, and the probe is served.
        {"descriptor exhaustion: 400 connections, server limited to 256", 4,
         [](std::uint16_t port, const std::atomic<bool> &stop) {
             holdConnections(port, 100, "Time\r\n", stop);
         },
         Ms(4000), 256},
        // From 100 addresses the attack fills every seat (224), so the probe
        // is refused too: what counts is that each refusal is prompt and the
        // server neither spins nor floods its log.
        {"descriptor exhaustion from 100 addresses, server limited to 256", 4,
         [](std::uint16_t port, const std::atomic<bool> &stop) {
             holdConnections(port, 100, "Time\r\n", stop, 100);
         },
         Ms(4000), 256},
    };
}

void runAttack(const Attack &attack)
{
    Server server(attack.descriptorLimit);
    const double cpuBefore = server.cpuSeconds();
    const auto start = SteadyClock::now();
    std::string probeText;
    double p99 = 0;
    double max = 0;
    {
        const std::uint16_t port = server.port();
        Attackers attackers(attack.threads,
                            [&](const std::atomic<bool> &stop) { attack.body(port, stop); });
        std::this_thread::sleep_for(Ms(300));  // the attack builds up first
        Probe probe(port);
        std::this_thread::sleep_for(attack.duration);
        probeText = probe.summary();
        p99 = probe.p99();
        max = probe.max();
    }
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const bool alive = server.alive();
    const long peak = server.peakRssKib();
    const double cpu = server.cpuSeconds() - cpuBefore;
    std::this_thread::sleep_for(Ms(200));  // the last log lines
    const double logPerMinute = static_cast<double>(server.logBytes()) / seconds * 60.0 / 1e6;
    std::printf("%s\n  %s (goal p99 < 5 ms, max < 50 ms: %s)\n", attack.name, probeText.c_str(),
                p99 < 5 && max < 50 ? "met" : "NOT met");
    std::printf(
        "  peak RSS %.1f MB (goal < 32 MB: %s); log %.2f MB/min (goal < 10: %s); "
        "server CPU %.1f s in %.1f s; alive %s\n",
        peak / 1024.0, peak < 32 * 1024 ? "met" : "NOT met", logPerMinute,
        logPerMinute < 10 ? "met" : "NOT met", cpu, seconds, alive ? "yes" : "NO");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit();
    // An optional word picks the attacks whose names contain it.
    const std::string only = argc > 1 ? argv[1] : "";
    for (const Attack &attack : attacks()) {
        if (only.empty() || std::string(attack.name).find(only) != std::string::npos) {
            runAttack(attack);
        }
    }
    return 0;
}
