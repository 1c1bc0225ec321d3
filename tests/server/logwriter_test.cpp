// The log writer over a pipe that fills, breaks and is mended: whatever
// happens, every line added is either read or counted in exactly one report
// of dropped lines, and the lines read keep their order.

#include "logwriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A pipe of the smallest size (one page), so that it fills soon.
struct SmallPipe {
    SmallPipe()
    {
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        fcntl(fds[0], F_SETPIPE_SZ, 4096);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ~SmallPipe()
    {
        for (const int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
    }
    SmallPipe(const SmallPipe &) = delete;
    SmallPipe &operator=(const SmallPipe &) = delete;
    int fds[2] = {-1, -1};
};

enum class Step {
    Add1,     // one line
    Add3000,  // far more lines than the pipe and the buffer hold
    Flush,
    Drain,    // the reader takes what the pipe holds
    CatchUp,  // the reader takes everything the writer holds
    Break,    // the reader goes away
    Mend,     // the writer's descriptor now leads to a new reader
};

class LogUnderTest {
public:
    LogUnderTest() : writer_(log_.fds[1]) {}

    void run(Step step)
    {
        switch (step) {
            case Step::Add1:
                add(1);
                break;
            case Step::Add3000:
                add(3000);
                break;
            case Step::Flush:
                writer_.flush();
                break;
            case Step::Drain:
                drain();
                break;
            case Step::CatchUp:
                catchUp();
                break;
            case Step::Break:
                drain();
                ::close(reader_->fds[0]);
                reader_->fds[0] = -1;
                // A line cut off here is one the writer counts as dropped.
                text_.erase(text_.rfind('\n') + 1);
                break;
            case Step::Mend:
                mend();
                break;
        }
    }

    // Mends the pipe if needed and reads until the writer holds nothing.
    void finish()
    {
        if (reader_->fds[0] < 0) mend();
        for (int i = 0; i < 1000 && (i == 0 || writer_.dropped() > 0 || !quiet_); ++i) {
            quiet_ = true;
            add(1);  // carries the report of what was dropped, if anything was
            catchUp();
        }
    }

    int added() const { return added_; }
    const std::string &text() const { return text_; }

private:
    void add(int n)
    {
        for (int i = 0; i < n; ++i) writer_.add("line " + std::to_string(added_++));
    }
    void catchUp()
    {
        for (int i = 0; i < 1000; ++i) {
            writer_.flush();
            if (!drain()) break;
        }
    }
    // Returns whether anything was read.
    bool drain()
    {
        if (reader_->fds[0] < 0) return false;
        bool any = false;
        char buf[4096];
        ssize_t n;
        while ((n = read(reader_->fds[0], buf, sizeof buf)) > 0) {
            text_.append(buf, static_cast<std::size_t>(n));
            any = true;
            quiet_ = false;
        }
        return any;
    }
    void mend()
    {
        auto fresh = std::make_unique<SmallPipe>();
        dup2(fresh->fds[1], log_.fds[1]);
        ::close(fresh->fds[1]);
        fresh->fds[1] = -1;
        replaced_.push_back(std::move(fresh));
        reader_ = replaced_.back().get();
    }

    SmallPipe log_;
    std::vector<std::unique_ptr<SmallPipe>> replaced_;
    SmallPipe *reader_ = &log_;
    LogWriter writer_;
    int added_ = 0;
    std::string text_;
    bool quiet_ = false;
};

TEST(LogWriter, EveryLineIsReadOrCountedOnce)
{
    // A pipe without a reader must fail the write, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    using S = Step;
    const struct {
        const char *name;
        std::vector<Step> steps;
        bool drops;
    } cases[] = {
        {"reader keeps up", {S::Add1, S::Flush, S::Drain, S::Add1, S::Flush}, false},
        {"pipe full: lines past the buffer dropped", {S::Add3000, S::Flush, S::Drain}, true},
        {"reader gone, then a new one", {S::Add1, S::Break, S::Flush, S::Add1, S::Mend}, true},
        {"reader gone, lines go on being added", {S::Break, S::Add3000, S::Flush, S::Add1}, true},
        // The report goes out in part of a write, then the reader goes: the
        // report's count must not come back as well.
        {"report written, then the reader goes",
         {S::Add3000, S::CatchUp, S::Add3000, S::Flush, S::Break, S::Flush},
         true},
        {"report unwritten when the reader goes",
         {S::Break, S::Add1, S::Flush, S::Mend, S::Add3000, S::Break, S::Flush, S::Mend},
         true},
    };
    const std::regex line(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (?:line (\d+)|(\d+) log lines dropped: .*))");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogUnderTest log;
        for (const Step step : c.steps) log.run(step);
        log.finish();

        long long read = 0;
        long long counted = 0;
        long long last = -1;
        std::smatch m;
        std::istringstream lines(log.text());
        for (std::string text; std::getline(lines, text);) {
            ASSERT_TRUE(std::regex_match(text, m, line)) << text;
            if (m[1].matched) {
                const long long n = std::stoll(m[1]);
                EXPECT_GT(n, last) << "out of order";
                last = n;
                ++read;
            } else {
                counted += std::stoll(m[2]);
            }
        }
        EXPECT_EQ(read + counted, log.added());
        EXPECT_EQ(counted > 0, c.drops);
    }
}

}  // namespace
