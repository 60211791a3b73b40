#pragma once
// The game's heap behind its memory manager, and the C library's blocks behind the heap.
// Windows' C library has no aligned_alloc, and its aligned blocks need their own free, so every
// block comes from one pair.

#include <cstddef>

#include "State.h"

namespace sim
{
	void CreateHeap(State& state);

	// Zeroed; null when out of memory.
	[[nodiscard]] void* AllocateHeapBlock(std::size_t size, std::size_t alignment) noexcept;
	void FreeHeapBlock(void* block) noexcept;
}
