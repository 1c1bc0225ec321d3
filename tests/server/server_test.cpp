// The server in this process, driven over loopback by plain sockets: byte
// level checks the client component is not built to make.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "gbk.h"
#include "loopback.h"
#include "serverfixture.h"

namespace {

const std::regex kDateLine(R"(\d{4}-\d{2}-\d{2}\r\n)");
const std::regex kTimeLine(R"(\d{2}:\d{2}:\d{2}\r\n)");

std::string unknownLine(const std::string &command)
{
    return Utf8ToGbk("未知命令: ") + command + "\r\n";
}

// The server would close a finished connection after this time anyway; so
// long that a close seen by a test can only be the prompt one.
ServerOptions patient()
{
    ServerOptions options;
    options.closeGrace = std::chrono::minutes(5);
    return options;
}

std::uint32_t bigEndian(const std::string &b)
{
    std::uint32_t v = 0;
    for (char c : b) v = (v << 8) | static_cast<unsigned char>(c);
    return v;
}

TEST(Server, AnswersPipelinedCommandsInOrderAndClosesAfterQuit)
{
    RunningServer server(patient());
    auto client = std::make_unique<RawClient>(server.port());
    EXPECT_EQ(client->readLine(), greetingLine());

    const auto before = static_cast<std::uint32_t>(Clock::current().sinceBootMs);
    // All in one segment; the Date after Quit must not be answered.
    ASSERT_TRUE(client->sendAll("Date\r\nTime\ntickcount\r\nfoo\r\nQuit\r\nDate\r\n"));
    const std::string date = client->readLine();
    const std::string time = client->readLine();
    const std::uint32_t ticks = bigEndian(client->readExactly(4));
    const auto after = static_cast<std::uint32_t>(Clock::current().sinceBootMs);

    EXPECT_TRUE(std::regex_match(date, kDateLine)) << date;
    EXPECT_TRUE(std::regex_match(time, kTimeLine)) << time;
    // Unsigned differences, so a 32-bit wrap in between still passes.
    EXPECT_LE(ticks - before, after - before);
    EXPECT_EQ(client->readLine(), unknownLine("foo"));
    EXPECT_EQ(client->readLine(), answerCommand("Quit", {}).bytes);
    EXPECT_EQ(client->readToClose(), "");
    EXPECT_TRUE(client->closed());
    client.reset();  // the server closes as soon as the client has
    EXPECT_TRUE(server.waitForLog("close (quit)"));
}

TEST(Server, LineLimitCountsTheBytesBeforeLf)
{
    RunningServer server(patient());
    const struct {
        const char *name;
        std::string line;
        bool accepted;
    } cases[] = {
        {"16383 + CR LF", std::string(16383, 'x') + "\r\n", true},
        {"16384 + LF", std::string(16384, 'x') + "\n", true},
        {"16384 + CR LF", std::string(16384, 'x') + "\r\n", false},
        {"20000, no LF", std::string(20000, 'x'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(server.port());
        ASSERT_EQ(client.readLine(), greetingLine());
        ASSERT_TRUE(client.sendAll(c.line));
        if (c.accepted) {
            EXPECT_EQ(client.readLine(), unknownLine(std::string(256, 'x')));
            ASSERT_TRUE(client.sendAll("Time\r\n"));
            EXPECT_TRUE(std::regex_match(client.readLine(), kTimeLine));
        } else {
            EXPECT_EQ(client.readLine(), lineTooLongLine(16384));
            EXPECT_EQ(client.readToClose(), "");
            EXPECT_TRUE(client.closed());
        }
    }
}

TEST(Server, RefusalNamesTheConfiguredLimit)
{
    ServerOptions options = patient();
    options.maxLine = 100;
    RunningServer server(options);
    RawClient client(server.port());
    ASSERT_EQ(client.readLine(), greetingLine());
    ASSERT_TRUE(client.sendAll(std::string(101, 'x') + "\n"));
    EXPECT_EQ(client.readLine(), lineTooLongLine(100));
    EXPECT_EQ(client.readToClose(), "");
}

TEST(Server, RefusedLineClosesEvenWhileTheClientKeepsSending)
{
    RunningServer server(patient());
    RawClient client(server.port());
    ASSERT_EQ(client.readLine(), greetingLine());
    // 1 MiB with no LF; the server reads and discards past its limit.
    const std::string flood(1 << 20, 'x');
    client.sendAll(flood);  // may fail once the server has closed
    EXPECT_EQ(client.readLine(), lineTooLongLine(16384));
    EXPECT_EQ(client.readToClose(), "");
    EXPECT_TRUE(client.closed());
}

TEST(Server, SilentAndHalfSentClientsHoldNoOne)
{
    RunningServer server;
    RawClient silent(server.port());
    RawClient halfLine(server.port());
    RawClient halfLong(server.port());
    ASSERT_TRUE(halfLine.sendAll("Tim"));
    ASSERT_TRUE(halfLong.sendAll(std::string(16000, 'y')));

    RawClient active(server.port());
    ASSERT_EQ(active.readLine(), greetingLine());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(active.sendAll("Date\r\n"));
        EXPECT_TRUE(std::regex_match(active.readLine(), kDateLine));
    }

    // The waiting ones are still served once they finish their lines.
    ASSERT_TRUE(halfLine.sendAll("e\r\n"));
    EXPECT_EQ(halfLine.readLine(), greetingLine());
    EXPECT_TRUE(std::regex_match(halfLine.readLine(), kTimeLine));
    EXPECT_EQ(silent.readLine(), greetingLine());
}

TEST(Server, AnswersCommandsSentBeforeTheClientsEndOfStream)
{
    RunningServer server(patient());
    RawClient client(server.port());
    ASSERT_TRUE(client.sendAll("Date\r\nTime\r\npartial"));
    client.shutdownSend();
    EXPECT_EQ(client.readLine(), greetingLine());
    EXPECT_TRUE(std::regex_match(client.readLine(), kDateLine));
    EXPECT_TRUE(std::regex_match(client.readLine(), kTimeLine));
    EXPECT_EQ(client.readToClose(), "");  // the partial line is no command
    EXPECT_TRUE(client.closed());
}

TEST(Server, ClosesAfterQuitEvenIfTheClientStaysOpen)
{
    ServerOptions options;
    options.closeGrace = std::chrono::milliseconds(50);
    RunningServer server(options);
    RawClient client(server.port());
    ASSERT_TRUE(client.sendAll("Quit\r\n"));
    EXPECT_TRUE(server.waitForLog("close (quit)"));
    EXPECT_EQ(client.readLine(), greetingLine());
}

TEST(Server, StopClosesOpenConnections)
{
    auto server = std::make_unique<RunningServer>();
    RawClient client(server->port());
    ASSERT_EQ(client.readLine(), greetingLine());
    server.reset();
    EXPECT_EQ(client.readToClose(), "");
    EXPECT_TRUE(client.closed());
}

TEST(Server, LogsConnectionsAndCommands)
{
    RunningServer server;
    {
        RawClient client(server.port());
        ASSERT_EQ(client.readLine(), greetingLine());
        ASSERT_TRUE(client.sendAll("\xC4\xE3\r\nQuit\r\n"));
        client.readToClose();
    }
    ASSERT_TRUE(server.waitForLog("close (quit)"));
    const auto log = server.logLines();
    std::string all;
    for (const auto &line : log) all += line + "\n";
    const std::regex expected(
        R"(127\.0\.0\.1:\d+ open\n127\.0\.0\.1:\d+ command "你"\n)"
        R"(127\.0\.0\.1:\d+ command "Quit"\n127\.0\.0\.1:\d+ close \(quit\)\n)");
    EXPECT_TRUE(std::regex_search(all, expected)) << all;
}

}  // namespace

namespace {

TEST(Server, InputBudgetDropsTheClientWithTheOldestUnfinishedLine)
{
    ServerOptions options;
    options.inputBudget = 12000;
    RunningServer server(options);
    RawClient active(server.port());
    ASSERT_EQ(active.readLine(), greetingLine());
    std::vector<std::unique_ptr<RawClient>> holders;
    for (int i = 0; i < 2; ++i) {
        holders.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_EQ(holders.back()->readLine(), greetingLine());
        ASSERT_TRUE(holders.back()->sendAll(std::string(4000, 'x')));
        // Whole lines still go through. Once this is answered, the server
        // has seen the holder, so the next holder's line is the younger.
        ASSERT_TRUE(active.sendAll("Date\r\n"));
        EXPECT_TRUE(std::regex_match(active.readLine(), kDateLine));
    }
    // With 4000 + 4000 held, a receive of up to 4096 more passes the
    // budget: the oldest holder goes, at the latest by the last of these.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(active.sendAll("Date\r\n"));
        EXPECT_TRUE(std::regex_match(active.readLine(), kDateLine));
    }
    EXPECT_EQ(holders[0]->readToClose(), "");
    EXPECT_TRUE(holders[0]->closed());
    ASSERT_TRUE(holders[1]->sendAll("\r\nTime\r\n"));
    EXPECT_EQ(holders[1]->readLine(), unknownLine(std::string(256, 'x')));
    EXPECT_TRUE(std::regex_match(holders[1]->readLine(), kTimeLine));
}

TEST(Server, AFloodOfCommandsIsCountedNotLoggedLineByLine)
{
    RunningServer server;
    {
        RawClient client(server.port());
        ASSERT_EQ(client.readLine(), greetingLine());
        std::string flood;
        for (int i = 0; i < 500; ++i) flood += "Date\r\n";
        ASSERT_TRUE(client.sendAll(flood + "Quit\r\n"));
        client.readToClose();
    }
    // The count of the last second comes once that second is over.
    const std::regex more(R"((\d+) more commands from 127\.0\.0\.1)");
    int commandLines = 0;
    int counted = 0;
    for (int i = 0; i < 100 && commandLines + counted < 501; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        commandLines = 0;
        counted = 0;
        std::smatch m;
        for (const auto &line : server.logLines()) {
            if (line.find(" command \"") != std::string::npos) ++commandLines;
            if (std::regex_match(line, m, more)) counted += std::stoi(m[1]);
        }
    }
    EXPECT_LE(commandLines, 20);  // a second's share, or two
    EXPECT_EQ(commandLines + counted, 501);
}

// One peer (127.0.0.2) takes every seat it may; a connection past a limit
// gets one line saying why and is closed; the probe (127.0.0.1) is served.
TEST(Server, APeerHoldsOnlyItsShareOfTheConnections)
{
    ServerOptions options;
    options.maxPerAddress = 4;
    options.maxConnections = 6;
    RunningServer server(options);
    const auto refused = [&](const char *source, const std::string &why) {
        RawClient over(server.port(), 0, source);
        EXPECT_EQ(over.readLine(), why);
        EXPECT_EQ(over.readToClose(), "");
        EXPECT_TRUE(over.closed());
    };
    std::vector<std::unique_ptr<RawClient>> attacker;
    for (int i = 0; i < 4; ++i) {
        attacker.push_back(std::make_unique<RawClient>(server.port(), 0, "127.0.0.2"));
        ASSERT_EQ(attacker.back()->readLine(), greetingLine());
    }
    refused("127.0.0.2", tooManyFromAddressLine(4));

    RawClient probe(server.port());
    ASSERT_EQ(probe.readLine(), greetingLine());
    ASSERT_TRUE(probe.sendAll("Date\r\n"));
    EXPECT_TRUE(std::regex_match(probe.readLine(), kDateLine));

    // Six held in all: the server is full for every address.
    RawClient sixth(server.port(), 0, "127.0.0.3");
    ASSERT_EQ(sixth.readLine(), greetingLine());
    refused("127.0.0.4", serverFullLine());
    EXPECT_TRUE(server.waitForLog("refused (server full)"));

    // A seat given back can be taken again.
    attacker.pop_back();
    ASSERT_TRUE(server.waitForLog("close (closed by client)"));
    RawClient again(server.port(), 0, "127.0.0.2");
    EXPECT_EQ(again.readLine(), greetingLine());
}

TEST(Server, ConnectsAndClosesOfOneAddressAreLoggedAtARate)
{
    constexpr int kConnections = 300;
    // A loaded server may see a close long after the client's next connect:
    // the limit per address must not turn a late close into a refusal.
    ServerOptions options;
    options.maxPerAddress = kConnections;
    RunningServer server(options);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kConnections; ++i) {
        RawClient client(server.port(), 0, "127.0.0.2");
        ASSERT_EQ(client.readLine(), greetingLine());
    }
    // Every open and close is either logged or counted, the counts of a
    // second once that second is over.
    const std::regex event(R"(127\.0\.0\.2:\d+ (open|close \(.*\)))");
    const std::regex more(R"((\d+) more connects and closes from 127\.0\.0\.2)");
    int logged = 0;
    int counted = 0;
    for (int i = 0; i < 100 && logged + counted < 2 * kConnections; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        logged = 0;
        counted = 0;
        std::smatch m;
        for (const auto &line : server.logLines()) {
            if (std::regex_match(line, event)) ++logged;
            if (std::regex_match(line, m, more)) counted += std::stoi(m[1]);
        }
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_EQ(logged + counted, 2 * kConnections);
    EXPECT_LE(logged, 20 * (seconds + 1));  // 20 a second, and the second begun
}

// With no descriptor left, the server still takes each waiting client,
// through the spare descriptor it keeps, to tell it so: none is left
// waiting for a seat that cannot come.
TEST(Server, OutOfDescriptorsEachWaitingClientIsToldAndClosed)
{
    ServerOptions options;
    options.maxPerAddress = 1000;
    options.maxConnections = 1000;
    RunningServer server(options);
    constexpr int kClients = 12;
    constexpr int kSeats = 4;
    // Every socket of the test is made first: once the limit is lowered,
    // only the server's accepts need descriptors.
    std::vector<int> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const timeval limit{5, 0};
        setsockopt(clients.back(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    // The server's next descriptors are the lowest free ones: leave it
    // kSeats of them (fewer if some above are taken).
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowestFree);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(lowestFree + kSeats);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

    int greeted = 0;
    int told = 0;
    for (const int fd : clients) {
        std::string first;
        char c = 0;
        const bool connected = TestSockets::Connect(fd, server.port());
        while (connected && first.size() < 200 && recv(fd, &c, 1, 0) == 1) {
            first += c;
            if (c == '\n') break;
        }
        if (first == greetingLine()) ++greeted;
        if (first == serverFullLine() && recv(fd, &c, 1, 0) == 0) ++told;  // and closed
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    for (const int fd : clients) ::close(fd);

    EXPECT_LE(greeted, kSeats);
    EXPECT_GE(told, kClients - kSeats);
    EXPECT_EQ(greeted + told, kClients);
    EXPECT_TRUE(server.waitForLog("refused (no descriptor left)"));
}

}  // namespace
