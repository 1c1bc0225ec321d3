// Request and answer round trips over loopback against a responder thread:
// the component's WriteLn + ReadLn (and WriteLn + ReadInteger) beside plain
// send and recv calls doing the same exchange on the same kind of socket.
//
// The responder uses read() and write(), the clients send() and recv(), so
// `strace -c -f` on this program tells the client's system calls apart from
// the responder's. Every benchmark runs a fixed number of exchanges, so the
// counts divide evenly: see kExchanges.

#include "idtcpclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr int kExchanges = 20000;
const std::string kRequest = "Date";
const std::string kLineAnswer = "2026-12-15 10:20:30\r\n";
const std::string kIntegerAnswer("\x00\x12\xD6\x87", 4);

// Answers every LF-terminated request on one connection with a fixed reply,
// until the client closes.
class Responder {
public:
    explicit Responder(std::string answer) : answer_(std::move(answer))
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listenFd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            ::listen(listenFd_, 1) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
            throw std::runtime_error("responder cannot listen");
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Responder()
    {
        thread_.join();
        ::close(listenFd_);
    }
    std::uint16_t port() const { return port_; }

private:
    void Serve()
    {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\n' &&
                    ::write(fd, answer_.data(), answer_.size()) !=
                        static_cast<ssize_t>(answer_.size())) {
                    break;
                }
            }
        }
        ::close(fd);
    }

    std::string answer_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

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
    state.counters["receives/exchange"] = benchmark::Counter(
        static_cast<double>(receives) / static_cast<double>(state.iterations()));
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

}  // namespace

BENCHMARK(BM_Component<false>)->Name("WriteLn+ReadLn")->Iterations(kExchanges)->UseRealTime();
BENCHMARK(BM_Baseline<false>)->Name("Baseline send+recv line")->Iterations(kExchanges)->UseRealTime();
BENCHMARK(BM_Component<true>)->Name("WriteLn+ReadInteger")->Iterations(kExchanges)->UseRealTime();
BENCHMARK(BM_Baseline<true>)->Name("Baseline send+recv integer")->Iterations(kExchanges)->UseRealTime();

BENCHMARK_MAIN();
