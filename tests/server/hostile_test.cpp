// The cmdserver program against clients and log readers that misbehave: it
// stays alive, keeps its memory bounded and keeps answering the others.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "loopback.h"
#include "serverfixture.h"
#include "serverprocess.h"

namespace {

using Ms = std::chrono::milliseconds;

const std::regex kDateLine(R"(\d{4}-\d{2}-\d{2}\r\n)");

// The bound on the server's peak memory. Under AddressSanitizer freed
// memory is held back in quarantine and shadowed, so no bound applies there.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakRssLimitKib = 0;
#else
constexpr long kPeakRssLimitKib = 32 * 1024;
#endif

// The peak resident memory of a process, in KiB.
long peakRssKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// A pipe for the server's standard error; closes what is still open.
struct LogPipe {
    LogPipe()
    {
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    }
    ~LogPipe()
    {
        for (int &fd : fds) closeEnd(fd);
    }
    static void closeEnd(int &fd)
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // Whatever the pipe holds now.
    std::string drain() const
    {
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        return text;
    }
    int fds[2] = {-1, -1};
};

// One exchange of a fresh client, as a user of the server would make it.
void expectServed(std::uint16_t port, const char *source = nullptr)
{
    RawClient client(port, 0, source);
    ASSERT_EQ(client.readLine(), greetingLine());
    ASSERT_TRUE(client.sendAll("Date\r\n"));
    EXPECT_TRUE(std::regex_match(client.readLine(), kDateLine));
}

TEST(Hostile, ALogReaderThatStallsOrGoesAwayCostsOnlyLogLines)
{
    const struct {
        const char *name;
        bool readerGone;
    } cases[] = {{"reader closed", true}, {"pipe full, never read", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogPipe log;
        fcntl(log.fds[0], F_SETPIPE_SZ, 4096);  // the smallest pipe fills soonest
        ServerProcess server(CMDSERVER_PATH, {"--port", "0"}, log.fds[1]);
        LogPipe::closeEnd(log.fds[1]);
        const std::uint16_t port = server.readPort();
        if (c.readerGone) LogPipe::closeEnd(log.fds[0]);

        // Each client logs a few lines; far more than the pipe holds. They
        // come from many addresses, each logged within its own rate.
        for (int i = 0; i < 600; ++i) {
            const std::string source = "127.0.0." + std::to_string(2 + i % 100);
            expectServed(port, source.c_str());
        }
        EXPECT_EQ(server.exitStatus(), -1) << "the server has ended";
        if (c.readerGone) continue;

        // Once the log is read again, the lines it lost are counted in it.
        // Each exchange comes from an address of its own, so that no rate
        // limit keeps its lines, and with them the count, out of the log.
        std::string text;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; text.find(" log lines dropped") == std::string::npos &&
                        std::chrono::steady_clock::now() < end;
             ++i) {
            text += log.drain();
            const std::string source = "127.0.1." + std::to_string(1 + i % 250);
            expectServed(port, source.c_str());
        }
        EXPECT_TRUE(std::regex_search(text, std::regex(R"(\d+ log lines dropped)")))
            << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
    }
}

// Sends `bytes` over and over without ever reading, reconnecting when the
// server drops it, until told to stop.
class Hog {
public:
    Hog(std::uint16_t port, std::string bytes)
        : port_(port), bytes_(std::move(bytes)), thread_([this] { run(); })
    {
    }
    ~Hog()
    {
        stop_ = true;
        thread_.join();
    }

private:
    int connectOnce() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        bindToSource(fd, "127.0.0.2");
        TestSockets::Connect(fd, port_);  // completes later
        return fd;
    }
    void run()
    {
        int fd = connectOnce();
        while (!stop_) {
            const ssize_t n = send(fd, bytes_.data(), bytes_.size(), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != ENOTCONN) {
                ::close(fd);  // dropped: come back
                fd = connectOnce();
            }
            if (n <= 0) std::this_thread::sleep_for(Ms(1));
        }
        ::close(fd);
    }

    std::uint16_t port_;
    std::string bytes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string repeated(const std::string &unit, std::size_t total)
{
    std::string bytes;
    while (bytes.size() < total) bytes += unit;
    return bytes;
}

TEST(Hostile, ClientsThatFloodAndNeverReadCannotStallAProbe)
{
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"empty lines", std::string(65536, '\n')},
        {"Time commands", repeated("Time\r\n", 65536)},
        {"unfinished lines", std::string(16000, 'x')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server(CMDSERVER_PATH, {"--port", "0"});
        const std::uint16_t port = server.readPort();
        std::vector<std::unique_ptr<Hog>> hogs;
        for (int i = 0; i < 8; ++i) hogs.push_back(std::make_unique<Hog>(port, c.bytes));
        std::this_thread::sleep_for(Ms(200));  // let the flood build up

        // Every answer comes within the probe's receive time-out (seconds,
        // where a fair server needs milliseconds: a loaded machine never
        // fails it, a stalled server does). How fast the answers come under
        // such floods is measured by bench/server/server_stress.
        RawClient probe(port);
        ASSERT_EQ(probe.readLine(), greetingLine());
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(probe.sendAll("Date\r\n"));
            ASSERT_TRUE(std::regex_match(probe.readLine(), kDateLine));
        }
        if (kPeakRssLimitKib > 0) {
            EXPECT_LT(peakRssKib(server.pid()), kPeakRssLimitKib);
        }
    }
}

// A peer on 127.0.0.2 opens connections until it is refused, against a
// server whose descriptor limit it could otherwise use up: it holds its
// share, every connection past it gets the line saying why and the close, and
// the probe on 127.0.0.1 is served.
TEST(Hostile, OnePeerCannotTakeEveryDescriptor)
{
    ServerProcess server("/bin/sh",
                         {"-c", "ulimit -n 128 && exec \"$0\" --port 0", CMDSERVER_PATH});
    const std::uint16_t port = server.readPort();
    std::vector<std::unique_ptr<RawClient>> held;
    int greeted = 0;
    int refused = 0;
    for (int i = 0; i < 150; ++i) {
        auto client = std::make_unique<RawClient>(port, 0, "127.0.0.2");
        const std::string first = client->readLine();
        if (first == greetingLine()) {
            ++greeted;
            held.push_back(std::move(client));
        } else {
            ASSERT_EQ(first, tooManyFromAddressLine(64));
            EXPECT_EQ(client->readToClose(), "");
            ++refused;
        }
    }
    EXPECT_EQ(greeted, 64);
    EXPECT_EQ(refused, 150 - 64);
    expectServed(port);
}

// The answers waiting for one client take at most the output limit, bytes
// already sent included; a client that lets them pile up past it is dropped.
TEST(Hostile, OutputHeldForAClientStaysWithinItsLimit)
{
    const struct {
        const char *name;
        bool reads;
    } cases[] = {{"never reads", false}, {"reads slowly", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogPipe log;
        ServerProcess server(CMDSERVER_PATH, {"--port", "0"}, log.fds[1]);
        LogPipe::closeEnd(log.fds[1]);
        const std::uint16_t port = server.readPort();
        {
            RawClient client(port, 4096);
            std::atomic<bool> done{false};
            std::thread reader([&] {
                // A little at a time, so a backlog always stays.
                for (int i = 0; c.reads && !done && i < 2000; ++i) {
                    client.readExactly(512);
                    std::this_thread::sleep_for(Ms(1));
                }
            });
            const std::string batch = repeated("Time\r\n", 65536);
            for (int i = 0; i < 300 && client.sendAll(batch); ++i) {
            }
            done = true;
            reader.join();
        }
        expectServed(port);
        std::string text;
        for (int i = 0; i < 100 && text.find("close (dropped") == std::string::npos; ++i) {
            text += log.drain();
            std::this_thread::sleep_for(Ms(20));
        }
        EXPECT_NE(text.find("close (dropped: not reading its answers)"), std::string::npos) << text;
        if (kPeakRssLimitKib > 0) {
            EXPECT_LT(peakRssKib(server.pid()), kPeakRssLimitKib);
        }
    }
}

}  // namespace
