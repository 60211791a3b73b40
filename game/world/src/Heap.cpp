// The game's heap: ordinary memory, counted, and able to refuse, behind the game's memory
// manager (a singleton the game hands out through a function).
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#	include <malloc.h>
#endif

#include "GameFunctions.h"
#include "Heap.h"

namespace sim
{
	namespace
	{
		// Serves as an identity: the allocator functions compare its address with self and read
		// none of its bytes.
		struct MemoryManagerObject
		{
			std::uint8_t unused[0x10]{};
		};

		// Zeroed; `alignment` 0 for the heap's own.
		void* HeapAllocate(std::size_t size, std::size_t alignment) noexcept
		{
			auto& s = BootedState();
			// A refusal is not counted as a heap error.
			if (s.heapRefuses.load())
				return nullptr;
			// A request for zero bytes still gets a block of its own, where calloc might return
			// null.
			if (!size)
				size = 1;
			void* block = AllocateHeapBlock(size, alignment);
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
			auto& s = BootedState();
			// Held across both the erase and the free. A second free of the same pointer finds
			// nothing to erase and is counted as an error.
			std::lock_guard lock{ s.heapMutex };
			// A block the heap never gave out is counted, not freed.
			if (s.heapBlocks.erase(pointer) == 0) {
				++s.heapErrors;
				return;
			}
			FreeHeapBlock(pointer);
		}
	}

	void CreateHeap(State& state)
	{
		state.memoryManager = state.arena.New<MemoryManagerObject>();
	}

	void* AllocateHeapBlock(std::size_t size, std::size_t alignment) noexcept
	{
		void* block = nullptr;
#ifdef _WIN32
		block = ::_aligned_malloc(size, alignment > alignof(std::max_align_t) ? alignment : alignof(std::max_align_t));
		if (block)
			std::memset(block, 0, size);
#else
		if (alignment > alignof(std::max_align_t)) {
			// aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up:
			// 100 bytes at 32 become 128.
			block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
			if (block)
				std::memset(block, 0, size);
		} else {
			block = std::calloc(1, size);
		}
#endif
		return block;
	}

	// Must stay paired with AllocateHeapBlock: memory from _aligned_malloc may only go back
	// through _aligned_free.
	void FreeHeapBlock(void* block) noexcept
	{
#ifdef _WIN32
		::_aligned_free(block);
#else
		std::free(block);
#endif
	}

	// Affects new allocations only; blocks already given out can still be freed.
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

	namespace abi
	{
		RE::MemoryManager* GAME_ABI MemoryManagerGetSingleton()
		{
			return static_cast<RE::MemoryManager*>(BootedState().memoryManager);
		}

		void* GAME_ABI MemoryManagerAllocate(RE::MemoryManager* self, std::size_t size, std::int32_t alignment,
			bool alignmentRequired)
		{
			auto& s = BootedState();
			// A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is
			// 16 and is rejected. Zero passes. The check applies even if alignment is not
			// required.
			if (static_cast<void*>(self) != s.memoryManager || alignment < 0 || (alignment & (alignment - 1))) {
				std::lock_guard lock{ s.heapMutex };
				++s.heapErrors;
				return nullptr;
			}
			return HeapAllocate(size, alignmentRequired ? static_cast<std::size_t>(alignment) : 0);
		}

		void GAME_ABI MemoryManagerDeallocate(RE::MemoryManager* self, void* pointer, bool)
		{
			auto& s = BootedState();
			if (static_cast<void*>(self) != s.memoryManager) {
				std::lock_guard lock{ s.heapMutex };
				++s.heapErrors;
				return;
			}
			HeapFree(pointer);
		}
	}
}
