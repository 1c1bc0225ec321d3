// What a user of the window would feel: a send through btnSendCommandClick
// against a loopback responder, until all it changed is shown, with 10,
// 10,000 and 100,000 lines already in the communication list, beside the same
// exchange through the TCP component alone; the time to fill the list to
// 100,000 lines through the handler; and the memory the list takes per line.
// The send cases run interleaved and repeated on one CPU; at the end each is
// given as its median time with the lowest and highest repetition.
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise, so that it can also
// run on a display with a screen reader's bridge on.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "completedrun.h"
#include "fMain.h"
#include "idtcpclient.h"
#include "linelistview.h"
#include "qtcombobox.h"
#include "qtformwindow.h"
#include "qtkit.h"
#include "responder.h"

namespace {

// The responder's greeting, and its answer to every line.
const std::string kGreeting = "Welcome\r\n";
const std::string kAnswer = "2026-12-15\r\n";

// Each send is timed on its own, so that resetting a small list between
// sends stays out of the figures without the cost of pausing the timer.
using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// Bytes the process has allocated and not freed, large blocks that the
// allocator maps on their own included.
long AllocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// Lets the window lay out and paint all that is pending, as between two
// clicks. What a pass of the event loop posts for later, as a layout posts
// its repaint, is delivered too.
void Show()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

// Adds lines and shows them, so that none of that work falls into the next
// measured send.
void Fill(LineListView *list, int lines)
{
    for (int i = 0; i < lines; ++i) list->InsertAtTop(QStringLiteral("filler line %1").arg(i));
    Show();
}

// A send through the window's button, then all that follows from it shown.
void SendAndShow(TfrmMain &form)
{
    form.btnSendCommandClick();
    Show();
}

// Connects a window to the responder, ready to send "Date".
bool ConnectForm(TfrmMain &form, const Responder &responder)
{
    form.FormCreate();
    Window(form)->show();
    Widget(*form.edtPort)->setText(QString::number(responder.port()));
    form.btnConnectClick();
    Widget(*form.cboCommands)->setCurrentIndex(0);
    return form.IdTCPClient->Connected();
}

void BM_WindowSend(benchmark::State &state)
{
    const int baseline = static_cast<int>(state.range(0));
    Responder responder(kAnswer, kGreeting);
    TfrmMain form;
    if (!ConnectForm(form, responder)) {
        state.SkipWithError("connect failed");
        return;
    }
    LineListView *list = Widget(*form.lbCommunication);
    Fill(list, baseline);

    int before = 0;
    for (auto _ : state) {
        // A small list is brought back to its size outside the measured
        // time, so that it stays small however many sends run.
        if (list->count() > baseline + baseline / 10) {
            list->Clear();
            Fill(list, baseline);
        }
        before = list->count();
        const auto start = Clock::now();
        SendAndShow(form);
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
    state.counters["lines"] = before;
    form.btnDisconnectClick();
}
BENCHMARK(BM_WindowSend)
    ->Arg(10)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ComponentSend(benchmark::State &state)
{
    Responder responder(kAnswer, kGreeting);
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = responder.port();
    client.Connect();
    client.ReadLn();
    for (auto _ : state) {
        const auto start = Clock::now();
        client.WriteLn("Date");
        benchmark::DoNotOptimize(client.ReadLn());
        state.SetIterationTime(Seconds(Clock::now() - start));
    }
    client.Disconnect();
}
BENCHMARK(BM_ComponentSend)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 100,000 lines through the send handler, two a send, shown once at the end.
void BM_FillThroughHandler(benchmark::State &state)
{
    constexpr int kLines = 100000;
    for (auto _ : state) {
        Responder responder(kAnswer, kGreeting);
        TfrmMain form;
        if (!ConnectForm(form, responder)) {
            state.SkipWithError("connect failed");
            return;
        }
        Show();
        const auto start = Clock::now();
        while (form.lbCommunication->Count() < kLines) form.btnSendCommandClick();
        Show();
        state.SetIterationTime(Seconds(Clock::now() - start));
        state.counters["lines"] = form.lbCommunication->Count();
        form.btnDisconnectClick();
    }
}
BENCHMARK(BM_FillThroughHandler)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The list's memory per line at 100,000 lines of 40 characters, each shaped
// like an answer ("服务器应答 -> " and 31 ASCII characters), text, store
// and view's layout together.
void BM_ListMemoryPerLine(benchmark::State &state)
{
    constexpr int kLines = 100000;
    constexpr int kCharacters = 40;
    for (auto _ : state) {
        TfrmMain form;
        Window(form)->show();
        Show();
        const long before = AllocatedBytes();
        for (int i = 0; i < kLines; ++i) {
            QString line =
                QStringLiteral("服务器应答 -> 2026-12-15 %1 ").arg(i, 6, 10, QChar(u'0'));
            line = line.leftJustified(kCharacters, QChar(u'.'), true);
            Widget(*form.lbCommunication)->InsertAtTop(line);
        }
        Show();
        state.counters["bytes_per_line"] = double(AllocatedBytes() - before) / kLines;
        state.counters["chars_per_line"] = kCharacters;
    }
}
BENCHMARK(BM_ListMemoryPerLine)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each repetition's time per case, for the
// spread.
class SpreadReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (IsCompletedRepetition(run))
                times_[CaseName(run)].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    // The case's median over its repetitions, with the lowest and highest.
    // The times are the sends' own wall-clock time; the CPU column above
    // also counts a small list's resets.
    void PrintSpread(const std::string &name, const char *unit) const
    {
        const auto found = times_.find(name);
        if (found == times_.end()) return;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        std::printf("%-24s median %9.1f %s  range %.1f-%.1f  (%zu repetitions)\n", name.c_str(),
                    times[times.size() / 2], unit, times.front(), times.back(), times.size());
    }

private:
    // The case's name without the timing method, as in "BM_WindowSend/10".
    static std::string CaseName(const Run &run)
    {
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        return name;
    }

    std::map<std::string, std::vector<double>> times_;
};

// Keeps the process and the responder's thread on the CPU it started on, so
// that the cases compete for the same cache and clock.
void PinToOneCpu()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(std::max(0, sched_getcpu()), &set);
    sched_setaffinity(0, sizeof(set), &set);
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PinToOneCpu();
    QApplication app(argc, argv);
    // A box would wait for a person: close any that opens.
    QTimer closeBoxes;
    QObject::connect(&closeBoxes, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) box->reject();
    });
    closeBoxes.start(10);
    // Repeated and interleaved unless the command line says otherwise.
    std::vector<char *> args{argv[0]};
    std::string repetitions = "--benchmark_repetitions=11";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions.data());
    args.push_back(interleave.data());
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    SpreadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSpread("BM_ComponentSend", "us");
    for (const char *lines : {"10", "10000", "100000"})
        reporter.PrintSpread(std::string("BM_WindowSend/") + lines, "us");
    reporter.PrintSpread("BM_FillThroughHandler", "ms");
    benchmark::Shutdown();
    return 0;
}
