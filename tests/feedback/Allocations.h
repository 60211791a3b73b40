#pragma once
// Counts the program's heap allocations (global operator new), for the tests that
// hold the impact handler to its text copies.

#include <cstddef>

namespace feedback
{
	// False in sanitizer builds, whose runtime owns operator new.
	[[nodiscard]] bool CountingAllocations() noexcept;
	[[nodiscard]] std::size_t Allocations() noexcept;
}
