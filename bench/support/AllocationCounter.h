#pragma once
// Counts heap allocations of the whole benchmark program: linking the
// support object replaces the global operator new with a counting one.

#include <cstdint>

namespace Bench {

// Allocations made through operator new since the program started.
int64_t AllocationCount() noexcept;

} // namespace Bench
