// Request and answer round trips over loopback against a responder thread:
// the component's WriteLn + ReadLn (and WriteLn + ReadInteger) beside plain
// send and recv calls doing the same exchange on the same kind of socket.
//
// The responder uses read() and write(), the clients send() and recv(), so
// `strace -c -f` on this program tells the client's system calls apart from
// the responder's. Every benchmark runs a fixed number of exchanges, so the
// counts divide evenly: see kExchanges.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "idtcpclient.h"
#include "responder.h"

namespace {

constexpr int kExchanges = 20000;
const std::string kRequest = "Date";
const std::string kLineAnswer = "2026-12-15 10:20:30\r\n";
const std::string kIntegerAnswer("\x00\x12\xD6\x87", 4);

template <bool Integer>
void BM_Component(benchmark::State &state)
{
    Responder responder(Integer ? kIntegerAnswer : kLineAnswer);
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = responder.port();
    client.Connect();
    for (auto _ : state) {
        client.WriteLn(kRequest);
        if constexpr (Integer) {
            benchmark::DoNotOptimize(client.ReadInteger());
        } else {
            std::string answer = client.ReadLn();
            benchmark::DoNotOptimize(answer.data());
        }
    }
    state.counters["receives/exchange"] = benchmark::Counter(
        static_cast<double>(client.ReceiveCount()) / static_cast<double>(state.iterations()));
    client.Disconnect();
}

// The same exchange with no component: one send of the request line, then
// receives until the answer is complete.
template <bool Integer>
void BM_Baseline(benchmark::State &state)
{
    Responder responder(Integer ? kIntegerAnswer : kLineAnswer);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(responder.port());
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        state.SkipWithError("connect failed");
        ::close(fd);
        return;
    }
    const std::string request = kRequest + "\r\n";
    char buf[256];
    std::uint64_t receives = 0;
    for (auto _ : state) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        std::size_t have = 0;
        for (;;) {
            const ssize_t n = ::recv(fd, buf + have, sizeof buf - have, 0);
            ++receives;
            if (n <= 0) {
                state.SkipWithError("connection lost");
                break;
            }
            have += static_cast<std::size_t>(n);
            if (Integer ? have >= 4 : std::memchr(buf, '\n', have) != nullptr) break;
        }
        benchmark::DoNotOptimize(buf);
    }
    state.counters["receives/exchange"] =
        benchmark::Counter(static_cast<double>(receives) / static_cast<double>(state.iterations()));
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

}  // namespace

BENCHMARK(BM_Component<false>)->Name("WriteLn+ReadLn")->Iterations(kExchanges)->UseRealTime();
BENCHMARK(BM_Baseline<false>)
    ->Name("Baseline send+recv line")
    ->Iterations(kExchanges)
    ->UseRealTime();
BENCHMARK(BM_Component<true>)->Name("WriteLn+ReadInteger")->Iterations(kExchanges)->UseRealTime();
BENCHMARK(BM_Baseline<true>)
    ->Name("Baseline send+recv integer")
    ->Iterations(kExchanges)
    ->UseRealTime();

BENCHMARK_MAIN();
