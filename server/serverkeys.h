#pragma once

#include <cstdint>

// epoll keys of the server's own descriptors; connections use their ids,
// which start at 1 and never reach these.
constexpr std::uint64_t kListenKey = 0;
constexpr std::uint64_t kWakeKey = ~std::uint64_t{0};
constexpr std::uint64_t kStopKey = kWakeKey - 1;
