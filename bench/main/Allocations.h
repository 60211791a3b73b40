#pragma once
// The benchmark program's global operator new and delete, shared by every area: a count of
// the allocations made and of the bytes still live (exactly as requested; the C library's own
// bookkeeping is not counted, for either side of a comparison).

#include <cstddef>

[[nodiscard]] std::size_t AllocationCount() noexcept;
[[nodiscard]] std::size_t LiveHeapBytes() noexcept;
