// The game's heap: ordinary memory, counted, and able to refuse.
#include <cstdlib>

#include "Internal.h"

namespace sim
{
	void* HeapAllocate(std::size_t size) noexcept
	{
		auto& s = S();
		if (s.heapRefuses.load())
			return nullptr;
		void* block = std::calloc(1, size ? size : 1);
		if (block) {
			std::lock_guard lock{ s.heapMutex };
			s.heapBlocks.insert(block);
		}
		return block;
	}

	void HeapFree(void* pointer) noexcept
	{
		if (!pointer)
			return;
		auto& s = S();
		std::lock_guard lock{ s.heapMutex };
		// A block the heap never gave out is counted, not freed.
		if (s.heapBlocks.erase(pointer) == 0) {
			++s.heapErrors;
			return;
		}
		std::free(pointer);
	}

	void Game::SetHeapRefuses(bool refuses) noexcept
	{
		state().heapRefuses = refuses;
	}

	std::size_t Game::HeapLiveBlocks() const noexcept
	{
		const auto& s = state();
		std::lock_guard lock{ s.heapMutex };
		return s.heapBlocks.size();
	}

	std::size_t Game::HeapErrors() const noexcept
	{
		const auto& s = state();
		std::lock_guard lock{ s.heapMutex };
		return s.heapErrors;
	}
}
