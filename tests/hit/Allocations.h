#pragma once
// Counts the allocations of this program through the global operator new, for the
// tests that hold the hot paths to none.

#include <cstddef>

namespace hit
{
	[[nodiscard]] std::size_t Allocations() noexcept;
}
