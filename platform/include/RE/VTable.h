#pragma once
// Virtual operations of game objects, called the way the game's own code calls them: read
// the object's table, take the slot at the game's index, call it with the object first.
// Our compiler's C++ ABI (slot order, destructor slots) never enters into it, so game
// records stay plain structs and never use `virtual`. Each index is a named constant beside
// the record it belongs to.

#include <cstddef>
#include <cstdint>

#include "REL/Relocation.h"

namespace RE::detail
{
	// The slot `index` of the table at the start of `object`.
	[[nodiscard]] inline std::uintptr_t VirtualSlot(const void* object, std::size_t index) noexcept
	{
		const auto* table = *static_cast<const std::uintptr_t* const*>(object);
		return table[index];
	}

	// Calls slot `index` of `object`'s table with `object` as `this`, in the game's convention.
	template <class R, class... Args>
	R CallVirtual(const void* object, std::size_t index, Args... args)
	{
		using Fn = R(GAME_ABI*)(void*, Args...);
		return reinterpret_cast<Fn>(VirtualSlot(object, index))(const_cast<void*>(object), args...);
	}
}
