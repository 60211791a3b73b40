#pragma once
// How the kit reaches the game: a function or a global slot by its address-library id.

#include "REL/Relocation.h"
#include "RE/GameFunctions.h"
#include "RE/Offsets.h"

namespace RE::detail
{
	// The game function named by `Id`, called with the game's convention.
	template <class Fn, std::uint64_t Id>
	[[nodiscard]] Fn GameFunction()
	{
		return reinterpret_cast<Fn>(REL::CachedAddress<Id>());
	}

	// The object a global slot of the game holds (null when the game has none).
	template <class T, std::uint64_t Id>
	[[nodiscard]] T* GameGlobal()
	{
		return *reinterpret_cast<T**>(REL::CachedAddress<Id>());
	}

	// The same for entries given in both runtime columns: the running version picks the id.
	template <class Fn, REL::RuntimeSelector Id>
	[[nodiscard]] Fn GameFunction()
	{
		return reinterpret_cast<Fn>(REL::CachedAddress<Id>());
	}

	template <class T, REL::RuntimeSelector Id>
	[[nodiscard]] T* GameGlobal()
	{
		return *reinterpret_cast<T**>(REL::CachedAddress<Id>());
	}

	// A game object at an address of its own (not a slot that points at it).
	template <class T, REL::RuntimeSelector Id>
	[[nodiscard]] T* GameObject()
	{
		return reinterpret_cast<T*>(REL::CachedAddress<Id>());
	}
}
