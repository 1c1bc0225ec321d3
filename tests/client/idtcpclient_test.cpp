// The component over real sockets, against a scripted loopback server: what
// only a socket shows (close, reset, refusal, lookups, receive counts).

#include "idtcpclient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

#include "clienttexts.h"
#include "exception.h"
#include "scriptedserver.h"

namespace {

using Step = ScriptedServer::Step;
using Events = std::vector<std::string>;

const std::string kReset = "Socket Error # 10054\r\nConnection reset by peer.";
// A send after a reported reset: Windows reports the reset again; Linux
// finds the socket shut (EPIPE). Either way the socket is then closed.
#ifdef _WIN32
const std::string kSendAfterReset = kReset;
#else
const std::string kSendAfterReset =
    "Socket Error # 10058\r\nCannot send or receive after socket is closed.";
#endif

// The tests that go through the system's lookup run only in the offline
// namespace (scripts/offline.sh, where scripts/test.sh runs the tests): there
// the machine's name server is the run's own, on 127.0.0.1, which knows
// tcpclient.test alone. Anywhere else their queries would leave the machine.
bool LookupsStayOnTheMachine() { return std::getenv("TCPCLIENT_OFFLINE") != nullptr; }
const char *const kNotOffline = "asks the system's name server: runs only under scripts/offline.sh";

// A client wired to a scripted server, recording its events in order. With
// readGreeting, OnConnected reads one line as the window does.
class ClientTest : public ::testing::Test {
protected:
    void Start(std::vector<Step> script, bool readGreeting = true)
    {
        client.reset();
        server = std::make_unique<ScriptedServer>(std::move(script));
        client = std::make_unique<TIdTCPClient>();
        events.clear();
        greeting.clear();
        client->Host = "127.0.0.1";
        client->Port = server->port();
        client->OnConnected = [this, readGreeting] {
            events.push_back(client->Connected() ? "connected" : "connected?");
            if (readGreeting) greeting = client->ReadLn();
        };
        client->OnDisconnected = [this] {
            events.push_back(client->Connected() ? "disconnected?" : "disconnected");
        };
    }

    // Ends the connection from our side and checks that the script ran.
    void Finish()
    {
        if (client->Connected()) client->Disconnect();
        EXPECT_TRUE(server->waitDone());
        EXPECT_EQ(server->failures(), std::vector<std::string>{});
    }

    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<TIdTCPClient> client;
    Events events;
    std::string greeting;
};

TEST_F(ClientTest, GreetingAndAnswerInOneSegmentNeedOneReceive)
{
    Start({ScriptedServer::send("Welcome\r\nAnswer\r\n"), ScriptedServer::expect("Date\r\n")});
    client->Connect();
    EXPECT_EQ(greeting, "Welcome");
    EXPECT_EQ(client->ReceiveCount(), 1u);
    client->WriteLn("Date");
    EXPECT_EQ(client->ReadLn(), "Answer");
    EXPECT_EQ(client->ReceiveCount(), 1u);
    Finish();
}

// The server ends the connection while a read waits. A close is noticed by
// the read, which closes the socket and raises OnDisconnected before it
// returns or fails; a reset is a socket error that leaves the connection open.
TEST_F(ClientTest, ServerEndsConnectionDuringRead)
{
    enum Read { Line, Integer };
    // One case a row.
    // clang-format off
    const struct {
        const char *name;
        std::string sentBeforeEnd;
        bool reset;
        Read read;
        std::string outcome;  // the line returned, or the error's message
        bool fails;
        Events events;
        bool connectedAfter;
        std::string nextLineRead;  // message of a further line read
        std::string nextIntegerRead;
    } cases[] = {
        {"close, line", "", false, Line, kClosed, true, {"connected", "disconnected"}, false,
         kClosed, kClosed},
        {"close, partial line", "partial", false, Line, "partial", false,
         {"connected", "disconnected"}, false, kClosed, kClosed},
        {"close, partial line ending in CR", "part\r", false, Line, "part\r", false,
         {"connected", "disconnected"}, false, kClosed, kClosed},
        {"close, integer", "", false, Integer, kClosed, true, {"connected", "disconnected"},
         false, kClosed, kClosed},
        {"close, 1 integer byte", "\x01", false, Integer, kClosed, true,
         {"connected", "disconnected"}, false, kClosed, kNotConnected},
        {"close, 2 integer bytes", "\x01\x02", false, Integer, kClosed, true,
         {"connected", "disconnected"}, false, kClosed, kNotConnected},
        {"close, 3 integer bytes", "\x01\x02\x03", false, Integer, kClosed, true,
         {"connected", "disconnected"}, false, kClosed, kNotConnected},
        {"reset, line", "", true, Line, kReset, true, {"connected"}, true, "", ""},
        {"reset, integer", "", true, Integer, kReset, true, {"connected"}, true, "", ""},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> script = {ScriptedServer::send("hi\r\n"),
                                    ScriptedServer::expect("Date\r\n")};
        if (!c.sentBeforeEnd.empty()) script.push_back(ScriptedServer::send(c.sentBeforeEnd));
        script.push_back(c.reset ? ScriptedServer::reset() : ScriptedServer::close());
        Start(script);
        client->Connect();
        client->WriteLn("Date");
        Events eventsAtReturn;
        std::string outcome;
        try {
            outcome = c.read == Line ? client->ReadLn() : std::to_string(client->ReadInteger());
            eventsAtReturn = events;
            EXPECT_FALSE(c.fails);
        } catch (const Exception &e) {
            outcome = e.Message();
            EXPECT_TRUE(c.fails);
        }
        EXPECT_EQ(outcome, c.outcome);
        if (!c.fails) {
            EXPECT_EQ(eventsAtReturn, c.events);  // OnDisconnected ran first
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(client->Connected(), c.connectedAfter);
        if (!c.connectedAfter) {
            EXPECT_EQ(ErrorOf([&] { client->WriteLn("Time"); }), kClosed);
            EXPECT_EQ(ErrorOf([&] { client->ReadInteger(); }), c.nextIntegerRead);
            EXPECT_EQ(ErrorOf([&] { client->ReadLn(); }), c.nextLineRead);
        }
        Finish();
    }
}

TEST_F(ClientTest, ServerEndsConnectionBeforeGreeting)
{
    // A close is met by the greeting read, which raises OnDisconnected itself;
    // the connect's own clean-up raises nothing more.
    Start({ScriptedServer::close()});
    EXPECT_EQ(ErrorOf([&] { client->Connect(); }), kClosed);
    EXPECT_EQ(events, (Events{"connected", "disconnected"}));
    EXPECT_FALSE(client->Connected());
    Finish();

    Start({ScriptedServer::reset()});
    EXPECT_EQ(ErrorOf([&] { client->Connect(); }), kReset);
    EXPECT_EQ(events, Events{"connected"});
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(ErrorOf([&] { client->WriteLn("Date"); }), kClosed);
    Finish();
}

TEST_F(ClientTest, SendAfterResetClosesTheSocketWithoutNotification)
{
    Start({ScriptedServer::send("hi\r\n"), ScriptedServer::expect("Date\r\n"),
           ScriptedServer::reset()});
    client->Connect();
    client->WriteLn("Date");
    EXPECT_EQ(ErrorOf([&] { client->ReadLn(); }), kReset);
    EXPECT_TRUE(client->Connected());
    try {
        client->WriteLn("Time");
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        // The reset was already reported, so the send finds the socket shut.
        EXPECT_EQ(e.Message(), kSendAfterReset);
        EXPECT_EQ(e.ClassName(), "EIdSocketError");
    }
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(ErrorOf([&] { client->WriteLn("Time"); }), kClosed);
    EXPECT_EQ(events, Events{"connected"});
    Finish();
}

TEST_F(ClientTest, UseWithoutConnectionIsNotConnected)
{
    Start({ScriptedServer::send("one\r\ntwo\r\npart")});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before the first connect" : "after disconnect");
        if (round == 1) {
            client->Connect();
            EXPECT_EQ(greeting, "one");
            client->Disconnect();
            // A complete line left in the buffer is still returned.
            EXPECT_EQ(client->ReadLn(), "two");
        }
        EXPECT_FALSE(client->Connected());
        EXPECT_EQ(ErrorOf([&] { client->WriteLn("Date"); }), kNotConnected);
        EXPECT_EQ(ErrorOf([&] { client->ReadLn(); }), kNotConnected);
        EXPECT_EQ(ErrorOf([&] { client->ReadInteger(); }), kNotConnected);
    }
    EXPECT_EQ(events, (Events{"connected", "disconnected"}));
    Finish();
}

TEST_F(ClientTest, EventOrderAndAlreadyConnected)
{
    Start({ScriptedServer::send("hi\r\n")});
    client->Disconnect();  // no socket yet: still notifies
    client->Connect();
    EXPECT_TRUE(client->Connected());
    EXPECT_EQ(ErrorOf([&] { client->Connect(); }), "Already connected.");
    EXPECT_TRUE(client->Connected());
    client->Disconnect();
    client->Disconnect();
    EXPECT_EQ(events, (Events{"disconnected", "connected", "disconnected", "disconnected"}));
    EXPECT_TRUE(server->waitDone());
    EXPECT_TRUE(server->sawEndOfStream());
}

TEST_F(ClientTest, ExceptionFromOnConnectedClosesAndPropagates)
{
    Start({});
    client->OnConnected = [] { throw std::logic_error("handler failed"); };
    try {
        client->Connect();
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "handler failed");
    }
    EXPECT_FALSE(client->Connected());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(server->waitDone());
    EXPECT_TRUE(server->sawEndOfStream());
    EXPECT_EQ(ErrorOf([&] { client->WriteLn("Date"); }), kClosed);
}

TEST_F(ClientTest, RefusedConnect)
{
    Start({});
    client->Port = ScriptedServer::unusedPort();
    try {
        client->Connect();
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Socket Error # 10061\r\nConnection refused.");
        EXPECT_EQ(e.code(), 10061);
    }
    EXPECT_FALSE(client->Connected());
    EXPECT_TRUE(events.empty());
    // A failed connect leaves a closed connection behind, not none.
    EXPECT_EQ(ErrorOf([&] { client->WriteLn("Date"); }), kClosed);
}

TEST_F(ClientTest, HostsThatReachTheServer)
{
    // " 127.0.0.1" and "127.0.0.$1" are refused by the system's lookup, so
    // connecting with them shows the dotted-address rule at work.
    const char *hosts[] = {"localhost",  "LocalHost",  "LOCALHOST",  "127.0.0.1",
                           " 127.0.0.1", "127.0.0.$1", "0x7F.0.0.1", "127.000.0.+1"};
    for (const char *host : hosts) {
        SCOPED_TRACE(host);
        Start({ScriptedServer::send("hi\r\n")});
        client->Host = host;
        client->Connect();
        EXPECT_EQ(greeting, "hi");
        Finish();
    }
    // Only the low 16 bits of the port count.
    for (const std::int32_t offset : {65536, -65536}) {
        SCOPED_TRACE(offset);
        Start({ScriptedServer::send("hi\r\n")});
        client->Port = server->port() + offset;
        client->Connect();
        EXPECT_EQ(greeting, "hi");
        Finish();
    }
}

// Also with a wait hook, where the system's lookup runs on a thread of its
// own: the same error. An empty host goes to the lookup too, where only
// POSIX systems fail it: Windows answers it with the machine's own
// addresses.
TEST_F(ClientTest, HostsThatGoToTheFailingLookup)
{
    if (!LookupsStayOnTheMachine()) GTEST_SKIP() << kNotOffline;
    Start({});
#ifdef _WIN32
    const char *hosts[] = {"no-such-host.invalid", "127.0.0.1."};
#else
    const char *hosts[] = {"no-such-host.invalid", "127.0.0.1.", ""};
#endif
    for (const bool hook : {false, true}) {
        for (const char *host : hosts) {
            SCOPED_TRACE(std::string(host) + (hook ? ", with a wait hook" : ""));
            if (hook) client->OnWaiting = [] { return true; };
            client->Host = host;
            try {
                client->Connect();
                ADD_FAILURE() << "no error";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), "Socket Error # 11001\r\nHost not found.");
                EXPECT_EQ(e.ClassName(), "EIdSocketError");
            }
            EXPECT_TRUE(events.empty());
        }
    }
}

// The address the system's lookup answers is the one connected to, with
// and without a wait hook.
TEST_F(ClientTest, HostThatTheLookupAnswers)
{
    if (!LookupsStayOnTheMachine()) GTEST_SKIP() << kNotOffline;
    for (const bool hook : {false, true}) {
        SCOPED_TRACE(hook ? "with a wait hook" : "without a wait hook");
        Start({ScriptedServer::send("hi\r\n")});
        if (hook) client->OnWaiting = [] { return true; };
        client->Host = "tcpclient.test";
        client->Connect();
        EXPECT_EQ(greeting, "hi");
        Finish();
    }
}

#ifdef _WIN32
// A name that is not ASCII reaches the system's lookup as the user typed
// it, whatever the system's code page: the name server knows it only by the
// international form of those characters. (The C library of Linux asks no
// name server for such a name at all.)
TEST_F(ClientTest, ANameThatIsNotAsciiIsLookedUpAsTyped)
{
    if (!LookupsStayOnTheMachine()) GTEST_SKIP() << kNotOffline;
    Start({ScriptedServer::send("hi\r\n")});
    client->Host = "\xE6\xB5\x8B\xE8\xAF\x95.tcpclient.test";  // 测试.tcpclient.test
    client->Connect();
    EXPECT_EQ(greeting, "hi");
    Finish();
}
#endif

TEST_F(ClientTest, WriteLnSendsTheBytesAsHeldPlusCrLf)
{
    const std::string lines[] = {
        "Date", "", std::string("a\0b", 3), "\xC4\xE3\xBA\xC3", "x\r\ny", std::string(300000, 'z')};
    std::string wire;
    for (const std::string &line : lines) wire += line + "\r\n";
    Start({ScriptedServer::expect(wire)}, false);
    client->Connect();
    for (const std::string &line : lines) client->WriteLn(line);
    client->Disconnect();
    EXPECT_TRUE(server->waitDone());
    EXPECT_EQ(server->failures(), std::vector<std::string>{});
    EXPECT_TRUE(server->received() == wire);  // not EXPECT_EQ: 300 kB in a failure message
    EXPECT_TRUE(server->sawEndOfStream());
}

TEST_F(ClientTest, FailingWaitIsReadTimeout)
{
    // The server never answers; a limited wait must fail, not block. The
    // limit is set once connected: the greeting's read inside the connect
    // would have it too, and a slow server would fail the connect.
    Start({ScriptedServer::send("hi\r\n")});
    client->Connect();
    client->ReadTimeout = 50;
    EXPECT_EQ(ErrorOf([&] { client->ReadLn(); }), "Read Timeout");
    EXPECT_TRUE(client->Connected());
    Finish();
}

}  // namespace
