#pragma once
// The game's heap: its memory manager, reached through the game's singleton function, and
// the malloc-style helpers the kit offers over it.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace RE
{
	class MemoryManager
	{
	public:
		[[nodiscard]] static MemoryManager* GetSingleton();
		// Null when the game refuses.
		[[nodiscard]] void* Allocate(std::size_t size, std::int32_t alignment, bool alignmentRequired);
		void Deallocate(void* pointer, bool alignmentRequired);
	};
	// Only ever reached through the game's pointer: the kit reads none of its fields, so it
	// declares none (a field needs its offset from the game first).
	static_assert(std::is_empty_v<MemoryManager>);

	// The game's heap, unaligned. Null when the game refuses.
	[[nodiscard]] void* malloc(std::size_t size);
	void free(void* pointer);
}
