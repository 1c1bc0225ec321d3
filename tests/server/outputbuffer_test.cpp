#include "outputbuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Steps on a buffer with a 100-byte limit: append n bytes, or mark n sent.
struct Step {
    enum { Append, Send } kind;
    std::size_t bytes;
    bool accepted = true;  // for Append
};

struct Case {
    const char *name;
    std::vector<Step> steps;
    std::size_t pendingAfter;
};

const Case kCases[] = {
    {"fills to the limit", {{Step::Append, 60}, {Step::Append, 40}}, 100},
    {"refuses past the limit", {{Step::Append, 60}, {Step::Append, 41, false}}, 60},
    // 30 sent of 60: the sent part is moved out, so 60 more fit.
    {"sent bytes make room", {{Step::Append, 60}, {Step::Send, 30}, {Step::Append, 60}}, 90},
    {"pending still counts", {{Step::Append, 60}, {Step::Send, 10}, {Step::Append, 51, false}}, 50},
    {"drained, starts over",
     {{Step::Append, 100}, {Step::Send, 100}, {Step::Append, 100}, {Step::Send, 99}},
     1},
    {"a steady backlog never grows it",
     {{Step::Append, 70},
      {Step::Send, 40},
      {Step::Append, 40},
      {Step::Send, 40},
      {Step::Append, 40},
      {Step::Send, 40},
      {Step::Append, 40},
      {Step::Send, 40}},
     30},
};

class OutputBufferCases : public testing::TestWithParam<Case> {};

TEST_P(OutputBufferCases, HoldsAtMostItsLimitCountingSentBytes)
{
    OutputBuffer out(100);
    std::string queued, sent;
    char next = 'a';
    for (const Step &step : GetParam().steps) {
        if (step.kind == Step::Append) {
            const std::string bytes(step.bytes, next++);
            EXPECT_EQ(out.append(bytes), step.accepted);
            if (step.accepted) queued += bytes;
        } else {
            sent += out.pending().substr(0, step.bytes);
            out.consume(step.bytes);
        }
        EXPECT_LE(out.capacity(), 100u);
    }
    EXPECT_EQ(out.pending().size(), GetParam().pendingAfter);
    // Bytes come out in order, none lost or repeated.
    EXPECT_EQ(sent + std::string(out.pending()), queued);
    EXPECT_EQ(out.sentTotal(), sent.size());
}

INSTANTIATE_TEST_SUITE_P(Table, OutputBufferCases, testing::ValuesIn(kCases), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

}  // namespace
