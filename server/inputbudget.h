#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

// What one connection holds of unfinished input, kept in the connection.
struct InputHold {
    std::size_t bytes = 0;
    std::uint64_t since = 0;  // order in which holders began holding
};

// The bytes of unfinished command lines held for all clients together, and
// which client has held its bytes longest, so that the server can stay
// within a total however many clients each hold part of a line.
class InputBudget {
public:
    explicit InputBudget(std::size_t limit) : limit_(limit) {}

    // Records that connection `id` now holds `bytes` (0: nothing).
    void update(InputHold &hold, std::uint64_t id, std::size_t bytes);
    // Whether `more` bytes can be taken in without passing the limit.
    bool fits(std::size_t more) const { return total_ + more <= limit_; }
    // The connection that has held bytes longest, if any does.
    std::optional<std::uint64_t> oldest() const;
    std::size_t total() const { return total_; }

private:
    std::size_t limit_;
    std::size_t total_ = 0;
    std::uint64_t nextSince_ = 1;
    std::map<std::uint64_t, std::uint64_t> holders_;  // since -> connection id
};
