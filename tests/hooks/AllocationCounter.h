#pragma once
// Counts every allocation through the global operator new of this program.

#include <cstddef>

[[nodiscard]] std::size_t AllocationCount() noexcept;
