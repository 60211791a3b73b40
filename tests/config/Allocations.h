#pragma once
// Counts the allocations made through this test program's operator new, so a
// test can show that a hot path allocates nothing.

#include <cstddef>

namespace config_test
{
	[[nodiscard]] std::size_t AllocationCount() noexcept;
}
