#pragma once
// How the kit reaches the game: a function or a global slot by its address-library id.

#include "REL/Relocation.h"
#include "RE/GameFunctions.h"
#include "RE/Offsets.h"

namespace RE::detail
{
	// The game function named by `id`, called with the game's convention.
	template <class Fn>
	[[nodiscard]] Fn GameFunction(std::uint64_t id)
	{
		return REL::Relocation<Fn>{ REL::ID(id) }.get();
	}

	// The object a global slot of the game holds (null when the game has none).
	template <class T>
	[[nodiscard]] T* GameGlobal(std::uint64_t id)
	{
		return *REL::Relocation<T**>{ REL::ID(id) }.get();
	}
}
