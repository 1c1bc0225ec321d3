/*
 * Keeps a byte total and a map ordered by a growing counter, so that its first entry is the
 * connection holding input longest.
 */
#include "inputbudget.h"

void InputBudget::update(InputHold &hold, std::uint64_t id, std::size_t bytes)
{
    if (bytes == hold.bytes) return;
    total_ = total_ - hold.bytes + bytes;
    // A holder whose count changes without reaching zero keeps its place in the order.
    if (hold.bytes == 0) {
        hold.since = nextSince_++;
        holders_.emplace(hold.since, id);
    } else if (bytes == 0) {
        holders_.erase(hold.since);
    }
    hold.bytes = bytes;
}

std::optional<std::uint64_t> InputBudget::oldest() const
{
    if (holders_.empty()) return std::nullopt;
    return holders_.begin()->second;
}
