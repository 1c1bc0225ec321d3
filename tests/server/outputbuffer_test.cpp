/*
 * Runs scripted appends and sends against an output buffer limited to 100 bytes. Beside the buffer
 * the test keeps two strings, what was accepted and what was taken out; at the end the sent bytes
 * plus those still pending must equal the accepted ones. Capacity is checked after every step.
 */
#include "outputbuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Steps on a buffer with a 100-byte limit: append n bytes, or mark n sent.
struct BufferStep {
    enum { Append, Send } kind;
    std::size_t bytes;
    bool accepted = true;  // for Append
};

struct Case {
    const char *name;
    std::vector<BufferStep> steps;
    std::size_t pendingAfter;
};

// The last row passes 190 bytes through (70 and three times 40) and sends 160, so 30 remain,
// though never more than 70 were pending.
const Case kCases[] = {
    {"fills to the limit", {{BufferStep::Append, 60}, {BufferStep::Append, 40}}, 100},
    {"refuses past the limit", {{BufferStep::Append, 60}, {BufferStep::Append, 41, false}}, 60},
    // 30 sent of 60: the sent part is moved out, so 60 more fit.
    {"sent bytes make room",
     {{BufferStep::Append, 60}, {BufferStep::Send, 30}, {BufferStep::Append, 60}},
     90},
    {"pending still counts",
     {{BufferStep::Append, 60}, {BufferStep::Send, 10}, {BufferStep::Append, 51, false}},
     50},
    {"drained, starts over",
     {{BufferStep::Append, 100},
      {BufferStep::Send, 100},
      {BufferStep::Append, 100},
      {BufferStep::Send, 99}},
     1},
    {"a steady backlog never grows it",
     {{BufferStep::Append, 70},
      {BufferStep::Send, 40},
      {BufferStep::Append, 40},
      {BufferStep::Send, 40},
      {BufferStep::Append, 40},
      {BufferStep::Send, 40},
      {BufferStep::Append, 40},
      {BufferStep::Send, 40}},
     30},
};

class OutputBufferCases : public testing::TestWithParam<Case> {};

TEST_P(OutputBufferCases, HoldsAtMostItsLimitCountingSentBytes)
{
    OutputBuffer out(100);
    std::string queued, sent;
    char next = 'a';
    for (const BufferStep &step : GetParam().steps) {
        if (step.kind == BufferStep::Append) {
            // Each append has its own letter, so lost or swapped blocks show up in the final
            // comparison.
            const std::string bytes(step.bytes, next++);
            EXPECT_EQ(out.append(bytes), step.accepted);
            if (step.accepted) queued += bytes;
        } else {
            // Taken before consume(), which removes these bytes from the pending ones.
            sent += out.pending().substr(0, step.bytes);
            out.consume(step.bytes);
        }
        EXPECT_LE(out.capacity(), 100u);
    }
    EXPECT_EQ(out.pending().size(), GetParam().pendingAfter);
    // Bytes come out in order, none lost or repeated.
    EXPECT_EQ(sent + std::string(out.pending()), queued);
    // The total goes on across a full drain: the row that sends 100 and then 99 ends at 199.
    EXPECT_EQ(out.sentTotal(), sent.size());
}

INSTANTIATE_TEST_SUITE_P(Table, OutputBufferCases, testing::ValuesIn(kCases), [](const auto &info) {
    std::string name = info.param.name;
    // GoogleTest allows only letters, digits and underscores here: "drained, starts over" becomes
    // "drained__starts_over".
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

}  // namespace
