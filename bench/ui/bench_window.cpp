// The window's own cost per command: a send through btnSendCommandClick
// against a loopback responder, with 10 and with 100,000 lines already in
// the communication list, beside the same exchange through the TCP
// component alone. Also reports the memory the list takes per line.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <string>

#include "fMain.h"
#include "idtcpclient.h"
#include "responder.h"
#include "tcombobox.h"
#include "tlistbox.h"

namespace {

// The responder's greeting, and its answer to every line.
const std::string kGreeting = "Welcome\r\n";
const std::string kAnswer = "2026-12-15\r\n";

// Bytes the process has allocated and not freed.
long AllocatedBytes() { return static_cast<long>(mallinfo2().uordblks); }

void BM_WindowSend(benchmark::State &state)
{
    Responder responder(kAnswer, kGreeting);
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
    Responder responder(kAnswer, kGreeting);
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
            form.lbCommunication->InsertLine(0,
                                             QStringLiteral("服务器应答 -> 2026-12-15 %1").arg(i));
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
    // A box would wait for a person: close any that opens.
    QTimer closeBoxes;
    QObject::connect(&closeBoxes, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) box->reject();
    });
    closeBoxes.start(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
