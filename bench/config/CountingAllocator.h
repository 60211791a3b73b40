#pragma once
// Live bytes through this program's global operator new, exactly as requested
// (the C library's own bookkeeping is not counted, for either side).

#include <cstddef>

[[nodiscard]] std::size_t LiveHeapBytes() noexcept;
