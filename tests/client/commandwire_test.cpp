#include <gtest/gtest.h>

#include <string>

#include "gbktext.h"
#include "idtcpclient.h"
#include "scriptedserver.h"

namespace {

// The five commands, and a typed one with Chinese text, leave as the window
// sends them (its text converted to GBK, then one line each). The bytes are
// spelled out, so the same test pins them on every platform.
TEST(CommandWire, FiveCommandsAndATypedOneAsBytes)
{
    const struct {
        const char *text;
        const char *wire;
    } commands[] = {
        {"Date", "Date\r\n"},
        {"Time", "Time\r\n"},
        {"TickCount", "TickCount\r\n"},
        {"Doh! an unknown Command...", "Doh! an unknown Command...\r\n"},
        {"Quit", "Quit\r\n"},
        {"日期 €", "\xC8\xD5\xC6\xDA \x80\r\n"},
    };
    std::string wire;
    for (const auto &c : commands) wire += c.wire;
    ScriptedServer server({ScriptedServer::send("hi\r\n"), ScriptedServer::expect(wire)});
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.Connect();
    EXPECT_EQ(GbkToUtf8(client.ReadLn()), "hi");
    for (const auto &c : commands) client.WriteLn(Utf8ToGbk(c.text));
    client.Disconnect();
    EXPECT_TRUE(server.waitDone());
    EXPECT_EQ(server.failures(), std::vector<std::string>{});
    EXPECT_EQ(server.received(), wire);
}

}  // namespace
