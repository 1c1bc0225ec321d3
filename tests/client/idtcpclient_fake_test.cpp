// The component over the scripted in-memory socket layer: the failures of
// each socket call, the handles they leave, and how receives feed the reads.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "clienttexts.h"
#include "exception.h"
#include "fakesocketapi.h"
#include "idtcpclient.h"
#include "operationabandoned.h"
#include "wsaerrors.h"

namespace {

using namespace FakeSocketApi;
using Events = std::vector<std::string>;

class FakeClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client.reset();  // its close must not count against the next case
        Reset();
        events.clear();
        client = std::make_unique<TIdTCPClient>();
        client->Host = "127.0.0.1";
        client->OnDisconnected = [this] { events.push_back("disconnected"); };
    }

    // Connects over the script (no greeting read) and sends one command.
    void ConnectAndAsk(std::vector<Chunk> script)
    {
        Script(std::move(script));
        client->Connect();
        client->WriteLn("Date");
    }

    std::unique_ptr<TIdTCPClient> client;
    Events events;
};

TEST(Startup, FailureOfTheSocketLayerIsReported)
{
    Reset();
    SetStartupFailure("no sockets here");
    try {
        TIdTCPClient client;
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Error on loading socket library (libc): no sockets here");
        EXPECT_EQ(e.ClassName(), "EIdException");
    }
    SetStartupFailure("");
    EXPECT_NO_THROW(TIdTCPClient());
}

// Whatever step of a connect fails, the socket it opened is shut down and
// closed, no notification is raised, and the connection counts as closed.
TEST_F(FakeClientTest, ConnectFailuresCloseWhatTheyOpened)
{
    const struct {
        const char *name;
        Call call;
        int code;
        const char *host;
        std::string message;
        std::string className;
        int opened;
    } cases[] = {
        {"no socket", Call::OpenStream, 10024, "127.0.0.1", "Cannot allocate socket.",
         "EIdInvalidSocket", 0},
        {"address in use", Call::BindAny, 10048, "127.0.0.1",
         "Could not bind socket. Address and port are already in use.", "EIdCouldNotBindSocket", 1},
        {"bind refused", Call::BindAny, 10013, "127.0.0.1",
         "Socket Error # 10013\r\nAccess denied.", "EIdSocketError", 1},
        {"unknown host", Call::LookupIPv4, 11001, "no-such-host.invalid",
         "Socket Error # 11001\r\nHost not found.", "EIdSocketError", 1},
        {"name service down", Call::LookupIPv4, 11002, "no-such-host.invalid",
         "Socket Error # 11002\r\n", "EIdSocketError", 1},
        {"refused", Call::Connect, 10061, "127.0.0.1",
         "Socket Error # 10061\r\nConnection refused.", "EIdSocketError", 1},
        {"timed out", Call::Connect, 10060, "127.0.0.1",
         "Socket Error # 10060\r\nConnection timed out.", "EIdSocketError", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetError(c.call, c.code);
        client->Host = c.host;
        try {
            client->Connect();
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(e.ClassName(), c.className);
        }
        EXPECT_FALSE(client->Connected());
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(Stats().opened, c.opened);
        EXPECT_EQ(Stats().closed, c.opened);
        EXPECT_EQ(Stats().shutdowns, c.opened);
        EXPECT_TRUE(Stats().open.empty());
        EXPECT_EQ(ErrorOf([&] { client->WriteLn("Date"); }), kClosed);
        EXPECT_EQ(Stats().sends, 0);
    }
}

// Which host texts reach the system's name lookup. The lookup here fails
// for every name, so only a text the component reads itself connects.
TEST_F(FakeClientTest, HostTextsThatNeedNoLookup)
{
    const std::string unknown = "Socket Error # 11001\r\nHost not found.";
    const struct {
        std::string host;
        std::string outcome;
        int lookups;
    } cases[] = {
        {"localhost", kNoError, 0},
        {"LocalHost", kNoError, 0},
        {"LOCALHOST", kNoError, 0},
        {"127.0.0.1", kNoError, 0},
        {"127.0.0.1.", unknown, 1},
        {"localhost.", unknown, 1},
        // A name with a NUL byte is no name; the lookup is not asked.
        {std::string("127.0.0.1\0evil.example", 22), unknown, 0},
        {std::string("localhost\0", 10), unknown, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        SetUp();
        SetError(Call::LookupIPv4, 11001);
        client->Host = c.host;
        EXPECT_EQ(ErrorOf([&] { client->Connect(); }), c.outcome);
        EXPECT_EQ(Stats().lookups, c.lookups);
        EXPECT_EQ(client->Connected(), c.outcome == kNoError);
    }
    // With a lookup that finds every name, a NUL still makes the host unknown.
    SetUp();
    client->Host = std::string("127.0.0.1\0evil.example", 22);
    EXPECT_EQ(ErrorOf([&] { client->Connect(); }), unknown);
    EXPECT_EQ(Stats().lookups, 0);
}

// The system's lookup is handed the user's characters, not the bytes the
// window keeps them in: Chinese, a letter beyond the 16-bit range (a
// surrogate pair) and Latin with accents, on the caller's thread and on the
// lookup's own (a connect with a wait hook).
TEST_F(FakeClientTest, NamesThatAreNotAsciiReachTheLookupAsTyped)
{
    const struct {
        const char *host;  // as the window hands it over, in UTF-8
        std::u16string typed;
    } cases[] = {
        {"\xE6\xB5\x8B\xE8\xAF\x95.\xE4\xBE\x8B\xE5\xAD\x90", u"\u6D4B\u8BD5.\u4F8B\u5B50"},
        {"\xF0\x9D\x94\xB8.example", u"\U0001D538.example"},
        {"b\xC3\xBC"
         "cher-\xC3\xA9t\xC3\xA9.example",
         u"b\u00FCcher-\u00E9t\u00E9.example"},
    };
    for (const bool onOwnThread : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.host) + (onOwnThread ? " (own thread)" : ""));
            SetUp();
            if (onOwnThread) client->OnWaiting = [] { return true; };
            client->Host = c.host;
            EXPECT_EQ(ErrorOf([&] { client->Connect(); }), kNoError);
            EXPECT_EQ(Stats().lookups, 1);
            EXPECT_EQ(LastLookupHost(), c.typed);
        }
    }
}

TEST_F(FakeClientTest, ReceivesOfTheConfiguredSizeFeedTheReads)
{
    client->RecvBufferSize = 4;
    Script({Data("Welcome\r\nAnswer\r\n"), Data(std::string("\x00\x00\x03\xE8", 4) + "ok\n")});
    client->Connect();
    EXPECT_EQ(client->ReadLn(), "Welcome");
    EXPECT_EQ(client->ReceiveCount(), 3u);  // 12 bytes in receives of 4
    EXPECT_EQ(Stats().lastReceiveLength, 4u);
    EXPECT_EQ(client->ReadLnView(), "Answer");
    EXPECT_EQ(client->ReceiveCount(), 5u);
    EXPECT_EQ(client->ReadInteger(), 1000);
    EXPECT_EQ(client->ReadLn(), "ok");
    EXPECT_EQ(client->InputBufferSize(), 0u);
    EXPECT_EQ(client->ReceiveCount(), Stats().receives);
}

TEST_F(FakeClientTest, OverLongLineFailsOrSplitsAsConfigured)
{
    client->MaxLineLength = 4;
    ConnectAndAsk({Data("abcdefg\r\n")});
    EXPECT_EQ(ErrorOf([&] { client->ReadLn(); }), kTooLong);
    EXPECT_EQ(ErrorOf([&] { client->ReadLn(); }), kTooLong);
    EXPECT_TRUE(client->Connected());
    EXPECT_EQ(client->InputBufferSize(), 9u);
    client->MaxLineAction = maSplit;
    EXPECT_EQ(client->ReadLn(), "abcd");
    EXPECT_EQ(client->ReadLn(), "efg");
    EXPECT_TRUE(client->Connected());
}

// A receive that fails: a shut-down or aborted socket is closed without a
// notification, and bytes still buffered turn the error into the end of the
// stream; any other code, a reset included, leaves the connection open.
TEST_F(FakeClientTest, ReceiveFailures)
{
    enum Read { Line, Integer };
    // One case a row.
    // clang-format off
    const struct {
        const char *name;
        std::vector<Chunk> script;
        Read read;
        std::string outcome;  // the line returned, or the error's message
        bool connectedAfter;
        Events events;
    } cases[] = {
        {"shut down, empty buffer", {Failure(10058)}, Line,
         "Socket Error # 10058\r\nCannot send or receive after socket is closed.", false, {}},
        {"aborted, empty buffer", {Failure(10053)}, Integer,
         "Socket Error # 10053\r\nSoftware caused connection abort.", false, {}},
        {"aborted, part of a line", {Data("part"), Failure(10053)}, Line, "part", false, {}},
        {"aborted, part of an integer", {Data("\x01\x02"), Failure(10053)}, Integer, kClosed,
         false, {}},
        {"shut down, part of a line", {Data("part"), Failure(10058)}, Line, "part", false, {}},
        {"shut down, part of an integer", {Data("\x01\x02"), Failure(10058)}, Integer, kClosed,
         false, {}},
        {"reset", {Data("pa"), Failure(10054)}, Line,
         "Socket Error # 10054\r\nConnection reset by peer.", true, {}},
        {"would block", {Failure(10035)}, Integer,
         "Socket Error # 10035\r\nOperation would block. ", true, {}},
        {"peer close, part of a line", {Data("part"), PeerClose()}, Line, "part", false,
         {"disconnected"}},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ConnectAndAsk(c.script);
        std::string outcome;
        try {
            outcome = c.read == Line ? client->ReadLn() : std::to_string(client->ReadInteger());
        } catch (const Exception &e) {
            outcome = e.Message();
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(client->Connected(), c.connectedAfter);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(Stats().closed, c.connectedAfter ? 0 : 1);
        EXPECT_EQ(Stats().badCloses, 0);
    }
}

// A send that fails: a shut-down, aborted or reset socket is closed without
// a notification; any other code leaves the connection open.
TEST_F(FakeClientTest, SendFailures)
{
    const struct {
        int code;
        bool closes;
    } cases[] = {{10058, true}, {10053, true}, {10054, true}, {10055, false}, {10060, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        SetUp();
        client->Connect();
        SetError(Call::Send, c.code);
        try {
            client->WriteLn("Date");
            ADD_FAILURE() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.ClassName(), "EIdSocketError");
        }
        EXPECT_EQ(client->Connected(), !c.closes);
        EXPECT_EQ(Stats().closed, c.closes ? 1 : 0);
        EXPECT_TRUE(events.empty());
        SetError(Call::Send, 0);
        EXPECT_EQ(ErrorOf([&] { client->WriteLn("Time"); }), c.closes ? kClosed : kNoError);
        EXPECT_EQ(Stats().sent, c.closes ? "" : "Time\r\n");
    }
}

TEST_F(FakeClientTest, FailingOrEmptyWaitIsReadTimeout)
{
    client->ReadTimeout = 50;
    ConnectAndAsk({Data("late\r\n")});
    SetError(Call::WaitReadable, 10004);
    EXPECT_EQ(ErrorOf([&] { client->ReadLn(); }), "Read Timeout");
    SetError(Call::WaitReadable, 0);
    SetReadable(false);
    EXPECT_EQ(ErrorOf([&] { client->ReadInteger(); }), "Read Timeout");
    EXPECT_EQ(Stats().receives, 0);
    EXPECT_TRUE(client->Connected());
    SetReadable(true);
    EXPECT_EQ(client->ReadLn(), "late");
}

// With a wait hook, every slice that runs out calls it, and the operation
// goes on while it says so.
TEST_F(FakeClientTest, WaitHookRunsEverySliceUntilTheBytesCome)
{
    int waits = 0;
    client->OnWaiting = [&] { return ++waits > 0; };
    SetConnectPending(2);
    Script({Failure(Wsa::EWouldBlock), Data("Hi\r\n"), Failure(Wsa::EWouldBlock),
            Failure(Wsa::EWouldBlock), Data("Answer\r\n")});
    client->Connect();
    EXPECT_EQ(Stats().ioSliceMs, TIdTCPClient::WaitSliceMs);
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(client->ReadLn(), "Hi");
    EXPECT_EQ(waits, 3);
    client->WriteLn("Date");
    EXPECT_EQ(client->ReadLn(), "Answer");
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(Stats().sent, "Date\r\n");
    EXPECT_TRUE(client->Connected());
    EXPECT_TRUE(events.empty());
}

// When the hook says stop, whatever the wait was for: the socket is closed,
// nothing more is sent, no event is raised, and the call throws the abandon
// signal, which is no Exception.
TEST_F(FakeClientTest, AbandonedWaitClosesTheSocketSilently)
{
    const struct {
        const char *name;
        std::function<void(TIdTCPClient &)> operation;
    } cases[] = {
        {"connect", [](TIdTCPClient &c) { SetConnectPending(10), c.Connect(); }},
        {"greeting", [](TIdTCPClient &c) { c.Connect(), c.ReadLn(); }},
        {"integer answer",
         [](TIdTCPClient &c) { c.Connect(), c.WriteLn("Ticks"), c.ReadInteger(); }},
        {"send",
         [](TIdTCPClient &c) {
             c.Connect(), SetError(Call::Send, Wsa::EWouldBlock), c.WriteLn("Date");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int waits = 0;
        client->OnWaiting = [&] { return ++waits < 3; };
        client->OnConnected = [this] { events.push_back("connected"); };
        Script({Failure(Wsa::EWouldBlock), Failure(Wsa::EWouldBlock), Failure(Wsa::EWouldBlock)});
        EXPECT_THROW(c.operation(*client), OperationAbandoned);
        EXPECT_EQ(waits, 3);
        EXPECT_FALSE(client->Connected());
        EXPECT_EQ(Stats().opened, 1);
        EXPECT_EQ(Stats().closed, 1);
        EXPECT_EQ(Stats().badCloses, 0);
        EXPECT_EQ(Stats().sent, std::string(c.name) == "integer answer" ? "Ticks\r\n" : "");
        EXPECT_EQ(events, std::string(c.name) == "connect" ? Events{} : Events{"connected"});
    }
}

// Without a hook nothing is sliced: a would-block is an error as any other.
TEST_F(FakeClientTest, WithoutHookNoSliceAndNoWait)
{
    ConnectAndAsk({Failure(Wsa::EWouldBlock)});
    EXPECT_EQ(Stats().ioSliceMs, 0);
    EXPECT_THROW(client->ReadLn(), Exception);
}

TEST_F(FakeClientTest, EveryHandleOpenedIsClosedOnce)
{
    for (int round = 0; round < 3; ++round) {
        Script({Data("hi\r\n")});
        client->Connect();
        EXPECT_EQ(client->ReadLn(), "hi");
        if (round < 2) client->Disconnect();
    }
    client.reset();  // closes the open connection without a notification
    EXPECT_EQ(Stats().opened, 3);
    EXPECT_EQ(Stats().closed, 3);
    EXPECT_EQ(Stats().badCloses, 0);
    EXPECT_TRUE(Stats().open.empty());
    EXPECT_EQ(events, (Events{"disconnected", "disconnected"}));
}

// A call made from the wait hook while another call waits fails at once and
// changes nothing: no socket opened or closed, no byte sent or taken from the
// buffer. The outer call then ends as if nothing had happened.
TEST_F(FakeClientTest, CallsFromInsideACallAreRefused)
{
    const std::string refused = "Another call of the TCP client is still running.";
    const struct {
        const char *name;
        std::function<void(TIdTCPClient &)> call;
    } nested[] = {
        {"connect", [](TIdTCPClient &c) { c.Connect(); }},
        {"disconnect", [](TIdTCPClient &c) { c.Disconnect(); }},
        {"send", [](TIdTCPClient &c) { c.WriteLn("Time"); }},
        {"line read", [](TIdTCPClient &c) { c.ReadLn(); }},
        {"integer read", [](TIdTCPClient &c) { c.ReadInteger(); }},
    };
    for (const auto &n : nested) {
        SCOPED_TRACE(n.name);
        SetUp();
        std::vector<std::string> errors;
        std::size_t bufferedInside = 0;
        client->OnWaiting = [&] {
            bufferedInside = client->InputBufferSize();
            try {
                n.call(*client);
                errors.push_back(kNoError);
            } catch (const Exception &e) {
                errors.push_back(e.Message());
                EXPECT_EQ(e.ClassName(), "EIdCallInProgress");
            }
            return true;
        };
        // The greeting and a part of the answer come at once; the rest
        // after a slice has run out, while the read waits.
        ConnectAndAsk({Data("Hi\r\nAns"), Failure(Wsa::EWouldBlock), Data("wer\r\n")});
        EXPECT_EQ(client->ReadLn(), "Hi");
        EXPECT_EQ(client->ReadLn(), "Answer");
        EXPECT_EQ(errors, std::vector<std::string>{refused});
        EXPECT_EQ(bufferedInside, 3u);
        EXPECT_EQ(Stats().opened, 1);
        EXPECT_EQ(Stats().closed, 0);
        EXPECT_EQ(Stats().sent, "Date\r\n");
        EXPECT_TRUE(client->Connected());
        EXPECT_TRUE(events.empty());
    }
}

// OnConnected is where the greeting is read, so calls from it are taken;
// OnDisconnected runs inside the read that met the close, so they are not.
TEST_F(FakeClientTest, OnlyOnConnectedMayCallIn)
{
    std::string greeting;
    std::string fromDisconnected;
    client->OnConnected = [&] { greeting = client->ReadLn(); };
    client->OnDisconnected = [&] { fromDisconnected = ErrorOf([&] { client->Connect(); }); };
    Script({Data("Hi\r\nlast"), PeerClose()});
    client->Connect();
    EXPECT_EQ(greeting, "Hi");
    EXPECT_EQ(client->ReadLn(), "last");
    EXPECT_EQ(fromDisconnected, "Another call of the TCP client is still running.");
    EXPECT_EQ(Stats().opened, 1);
    EXPECT_EQ(Stats().closed, 1);
}

// With a wait hook the name lookup is waited for in slices like any other
// wait, so a lookup that never answers can be left: the socket the connect
// opened is closed, and the lookup ends alone once the name server answers.
TEST_F(FakeClientTest, ANameLookupThatHangsCanBeLeft)
{
    const auto limit = std::chrono::seconds(10);
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left" : "answered");
        SetUp();
        HoldLookups();
        client->Host = "slow.example";
        int waits = 0;
        client->OnWaiting = [&] {
            EXPECT_TRUE(WaitForLookupsStarted(1, limit));
            if (++waits < 3) return true;
            if (leave) return false;
            ReleaseLookups();
            return true;
        };
        if (leave) {
            EXPECT_THROW(client->Connect(), OperationAbandoned);
            EXPECT_FALSE(client->Connected());
            ReleaseLookups();
        } else {
            client->Connect();
            EXPECT_TRUE(client->Connected());
        }
        EXPECT_TRUE(WaitForLookupsEnded(1, limit));
        EXPECT_EQ(waits, 3);
        EXPECT_EQ(Stats().lookups, 1);
        EXPECT_EQ(Stats().opened, 1);
        EXPECT_EQ(Stats().closed, leave ? 1 : 0);
        EXPECT_TRUE(events.empty());
    }
}

// The lookup's failures read as before when it runs beside the wait.
TEST_F(FakeClientTest, ALookupBesideTheWaitFailsAsBefore)
{
    client->OnWaiting = [] { return true; };
    client->Host = "no-such-host.invalid";
    SetError(Call::LookupIPv4, 11001);
    EXPECT_EQ(ErrorOf([&] { client->Connect(); }), "Socket Error # 11001\r\nHost not found.");
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(Stats().closed, 1);
}

}  // namespace
