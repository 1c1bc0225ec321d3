// The project's own client component against the server in this process:
// what a user of the client sees, command by command.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "commands.h"
#include "exception.h"
#include "idtcpclient.h"
#include "serverfixture.h"

namespace {

// A client component connected to the server; the greeting is read inside
// the connect, as the client's window does it.
struct ConnectedClient {
    explicit ConnectedClient(std::uint16_t port)
    {
        client.Host = "127.0.0.1";
        client.Port = port;
        // A server that stops answering fails the test instead of hanging it.
        client.ReadTimeout = 5000;
        client.OnConnected = [this] { greeting = client.ReadLn(); };
        client.OnDisconnected = [this] { ++disconnects; };
        client.Connect();
    }

    TIdTCPClient client;
    std::string greeting;
    int disconnects = 0;
};

std::string withoutLineEnd(const std::string &line) { return line.substr(0, line.size() - 2); }

TEST(ClientExchange, EachCommandInTheFormTheClientReads)
{
    RunningServer server;
    ConnectedClient c(server.port());
    EXPECT_EQ(c.greeting, withoutLineEnd(greetingLine()));

    c.client.WriteLn("Date");
    EXPECT_TRUE(std::regex_match(c.client.ReadLn(), std::regex(R"(\d{4}-\d{2}-\d{2})")));
    c.client.WriteLn("Time");
    EXPECT_TRUE(std::regex_match(c.client.ReadLn(), std::regex(R"(\d{2}:\d{2}:\d{2})")));

    // The completion's spelling too; each answer is exactly 4 bytes, so the
    // next line read is not disturbed.
    for (const char *word : {"TickCount", "tickCount"}) {
        const auto before = static_cast<std::uint32_t>(Clock::current().sinceBootMs);
        c.client.WriteLn(word);
        const auto ticks = static_cast<std::uint32_t>(c.client.ReadInteger());
        const auto after = static_cast<std::uint32_t>(Clock::current().sinceBootMs);
        EXPECT_LE(ticks - before, after - before) << word;
    }

    c.client.WriteLn("Doh! an unknown Command...");
    EXPECT_EQ(c.client.ReadLn(),
              withoutLineEnd(answerCommand("Doh! an unknown Command...", {}).bytes));
    EXPECT_EQ(c.client.InputBufferSize(), 0u);
}

TEST(ClientExchange, QuitAnswersThenTheNextReadMeetsTheClose)
{
    RunningServer server;
    ConnectedClient c(server.port());
    c.client.WriteLn("Quit");
    EXPECT_EQ(c.client.ReadLn(), withoutLineEnd(answerCommand("Quit", {}).bytes));
    try {
        c.client.ReadLn();
        FAIL() << "read after Quit returned";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Connection Closed Gracefully.");
    }
    EXPECT_EQ(c.disconnects, 1);
}

TEST(ClientExchange, OverLongLineIsRefusedAndClosed)
{
    RunningServer server;
    ConnectedClient c(server.port());
    c.client.WriteLn(std::string(16384, 'x'));  // with the CR, one byte over
    EXPECT_EQ(c.client.ReadLn(), withoutLineEnd(lineTooLongLine(ServerOptions{}.maxLine)));
    EXPECT_THROW(c.client.ReadLn(), Exception);
    EXPECT_EQ(c.disconnects, 1);
}

TEST(ClientExchange, TwoClientsAtOnceEachGetTheirOwnAnswers)
{
    RunningServer server;
    ConnectedClient a(server.port());
    ConnectedClient b(server.port());
    // Interleaved, with b's command still unanswered when a asks.
    b.client.WriteLn("Date");
    a.client.WriteLn("nope-a");
    EXPECT_EQ(a.client.ReadLn(), withoutLineEnd(answerCommand("nope-a", {}).bytes));
    EXPECT_TRUE(std::regex_match(b.client.ReadLn(), std::regex(R"(\d{4}-\d{2}-\d{2})")));
    a.client.WriteLn("Quit");
    a.client.ReadLn();
    b.client.WriteLn("nope-b");
    EXPECT_EQ(b.client.ReadLn(), withoutLineEnd(answerCommand("nope-b", {}).bytes));
}

TEST(ClientExchange, SilentConnectionDoesNotBlockAnother)
{
    RunningServer server;
    RawClient silent(server.port());  // connects, sends and reads nothing
    ConnectedClient c(server.port());
    EXPECT_EQ(c.greeting, withoutLineEnd(greetingLine()));
    c.client.WriteLn("Time");
    EXPECT_TRUE(std::regex_match(c.client.ReadLn(), std::regex(R"(\d{2}:\d{2}:\d{2})")));
}

}  // namespace
