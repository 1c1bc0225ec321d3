// The wait's steps in order, against a toolkit that only writes them down.

#include "waitstate.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Writes each step as a word; the handling of events numbered endAt (from
// 1) meets a request to end, as the window's close box would.
class RecordingToolkit : public WaitState::Toolkit {
public:
    explicit RecordingToolkit(int endAt) : endAt_(endAt) {}

    void ShowWaitCursor() override { steps += "cursor "; }
    void RestoreCursor() override { steps += "restore "; }
    void HandleEventsDroppingInput() override
    {
        steps += "handle ";
        if (++handled_ == endAt_) state->NoteEndRequested();
    }
    void QuitEventLoop() override { steps += "quit "; }

    std::string steps;
    WaitState *state = nullptr;

private:
    int endAt_;
    int handled_ = 0;
};

struct WaitCase {
    const char *name;
    // What the handlers do: K a slice of a wait (its answer is written
    // down, T or F), E the exit button's click, A the end of a handler.
    const char *script;
    int endAt;  // 0: nothing in the event queue asks to end
    const char *answers;
    const char *steps;
};

// A row is named by its name, in test names too.
void PrintTo(const WaitCase &row, std::ostream *out) { *out << row.name; }

class WaitStateTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitStateTest, StepsInOrder)
{
    const WaitCase &c = GetParam();
    RecordingToolkit toolkit(c.endAt);
    WaitState state(toolkit);
    toolkit.state = &state;
    std::string answers;
    for (const char *op = c.script; *op != '\0'; ++op) {
        if (*op == 'K') answers += state.KeepWaiting() ? 'T' : 'F';
        if (*op == 'E') state.RequestEnd();
        if (*op == 'A') state.AfterHandler();
    }
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(toolkit.steps, c.steps);
    EXPECT_FALSE(state.Waited());
}

INSTANTIATE_TEST_SUITE_P(
    WaitState, WaitStateTest,
    ::testing::Values(
        WaitCase{"NoWaitNoSteps", "AA", 0, "", ""},
        WaitCase{"CursorFromTheFirstSliceInputDrainedAfter", "KKA", 0, "TT",
                 "cursor handle handle handle restore "},
        WaitCase{"CursorAgainInTheNextHandler", "KAKA", 0, "TT",
                 "cursor handle handle restore cursor handle handle restore "},
        WaitCase{"CloseDuringASliceEndsTheWait", "KKKA", 2, "TFF",
                 "cursor handle handle quit quit restore "},
        WaitCase{"ExitBeforeTheFirstSlice", "EKA", 0, "F", "quit cursor quit restore "},
        WaitCase{"ExitBetweenSlices", "KEKA", 0, "TF", "cursor handle quit quit restore "}),
    [](const auto &info) { return std::string(info.param.name); });

// The exit button's click arrives while a slice handles events.
TEST(WaitStateEndTest, ExitClickedInsideASlice)
{
    struct ExitInside : RecordingToolkit {
        ExitInside() : RecordingToolkit(0) {}
        void HandleEventsDroppingInput() override
        {
            RecordingToolkit::HandleEventsDroppingInput();
            state->RequestEnd();
        }
    } toolkit;
    WaitState state(toolkit);
    toolkit.state = &state;
    EXPECT_FALSE(state.KeepWaiting());
    EXPECT_TRUE(state.EndRequested());
    state.AfterHandler();
    EXPECT_EQ(toolkit.steps, "cursor handle quit quit restore ");
}

}  // namespace
