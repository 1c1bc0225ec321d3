#pragma once

#include <cstddef>

// The bytes that every receive of the memory-fed socket layer copies from:
// the block is served round and round, each receive taking up to the rest of
// the block, so a block of RecvBufferSize bytes arrives as one receive.
void SetMemFeed(const char *block, std::size_t size);
