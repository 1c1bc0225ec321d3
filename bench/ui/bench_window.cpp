// The window's own cost per command: a send through btnSendCommandClick
// against a loopback responder, with 10 and with 100,000 lines already in
// the communication list, beside the same exchange through the TCP
// component alone. Also reports the memory the list takes per line.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <arpa/inet.h>
#include <atomic>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "fMain.h"
#include "messagebox.h"
#include "tcombobox.h"
#include "tlistbox.h"

namespace {

// Accepts one connection, greets it, then answers every line with one line
// until the client closes.
class Responder {
public:
    Responder()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Responder()
    {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }

private:
    void Serve()
    {
        const int peer = accept(listener_, nullptr, nullptr);
        if (peer < 0) return;
        const char greeting[] = "Welcome\r\n";
        const char answer[] = "2026-12-15\r\n";
        send(peer, greeting, sizeof greeting - 1, MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t n;
        while ((n = recv(peer, buffer, sizeof buffer, 0)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\n') send(peer, answer, sizeof answer - 1, MSG_NOSIGNAL);
            }
        }
        close(peer);
    }

    int listener_;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

// Bytes the process has allocated and not freed.
long AllocatedBytes()
{
    return static_cast<long>(mallinfo2().uordblks);
}

void BM_WindowSend(benchmark::State &state)
{
    Responder responder;
    TfrmMain form;
    form.FormCreate();
    form.show();
    form.edtPort->setText(QString::number(responder.port()));
    form.btnConnectClick();
    if (!form.IdTCPClient->Connected()) {
        state.SkipWithError("connect failed");
        return;
    }
    for (int i = 0; i < state.range(0); ++i)
        form.lbCommunication->InsertLine(0, QStringLiteral("filler line %1").arg(i));
    QApplication::processEvents();
    form.cboCommands->setCurrentIndex(0);

    for (auto _ : state) {
        form.btnSendCommandClick();
        // Let the list lay itself out and paint, as between two clicks.
        QApplication::processEvents();
    }
    state.counters["lines"] = form.lbCommunication->count();
    form.btnDisconnectClick();
}
BENCHMARK(BM_WindowSend)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ComponentSend(benchmark::State &state)
{
    Responder responder;
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = responder.port();
    client.Connect();
    client.ReadLn();
    for (auto _ : state) {
        client.WriteLn("Date");
        benchmark::DoNotOptimize(client.ReadLn());
    }
    client.Disconnect();
}
BENCHMARK(BM_ComponentSend)->Unit(benchmark::kMicrosecond);

void BM_ListMemoryPerLine(benchmark::State &state)
{
    constexpr int kLines = 100000;
    for (auto _ : state) {
        TfrmMain form;
        form.show();
        QApplication::processEvents();
        const long before = AllocatedBytes();
        for (int i = 0; i < kLines; ++i)
            form.lbCommunication->InsertLine(0, QStringLiteral("服务器应答 -> 2026-12-15 %1").arg(i));
        QApplication::processEvents();
        state.counters["bytes_per_line"] = double(AllocatedBytes() - before) / kLines;
    }
}
BENCHMARK(BM_ListMemoryPerLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetModalRunner([](QMessageBox &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
