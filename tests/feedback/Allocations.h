#pragma once
// Counts the program's heap allocations (global operator new), for the tests that
// hold the impact handler to its text copies.

#include <cstddef>

namespace feedback
{
	[[nodiscard]] std::size_t Allocations() noexcept;
}
