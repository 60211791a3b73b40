// The game's heap, through its memory manager.
#include "RE/M/MemoryManager.h"

#include "Game.h"

namespace RE
{
	// Routes allocation to the game's heap, with the manager passed as the object of each call.
	// The free functions fetch the manager every time, so a block from malloc here belongs to that
	// heap and must go back through free here, not the C runtime's.
	MemoryManager* MemoryManager::GetSingleton()
	{
		return detail::GameFunction<GameFunction::MemoryManagerGetSingleton, Offset::kMemoryManagerGetSingleton>()();
	}

	void* MemoryManager::Allocate(std::size_t size, std::int32_t alignment, bool alignmentRequired)
	{
		return detail::GameFunction<GameFunction::MemoryManagerAllocate, Offset::kMemoryManagerAllocate>()(
			this, size, alignment, alignmentRequired);
	}

	void MemoryManager::Deallocate(void* pointer, bool alignmentRequired)
	{
		detail::GameFunction<GameFunction::MemoryManagerDeallocate, Offset::kMemoryManagerDeallocate>()(
			this, pointer, alignmentRequired);
	}

	void* malloc(std::size_t size)
	{
		auto* heap = MemoryManager::GetSingleton();
		return heap ? heap->Allocate(size, 0, false) : nullptr;
	}

	void free(void* pointer)
	{
		// A null pointer returns without asking for the manager.
		if (auto* heap = pointer ? MemoryManager::GetSingleton() : nullptr)
			heap->Deallocate(pointer, false);
	}
}
