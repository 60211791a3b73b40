#pragma once
// Any of the game's reference records (TESObjectREFR, Actor, PlayerCharacter, projectiles), as
// the reference it begins with. The records hold their reference as their first member, not as
// a C++ base, so the conversion that a base class would make implicit is spelled here once.

#include <cstddef>

#include "RE/Skyrim.h"

namespace sim
{
	class Ref
	{
	public:
		Ref() noexcept = default;
		Ref(std::nullptr_t) noexcept {}                          // NOLINT: a null reference
		Ref(RE::TESObjectREFR* reference) noexcept : _r(reference) {}  // NOLINT
		Ref(const RE::TESObjectREFR* reference) noexcept :  // NOLINT
			_r(const_cast<RE::TESObjectREFR*>(reference))
		{}
		template <class T>
			requires requires(const T* t) { t->AsReference(); }
		Ref(T* record) noexcept :  // NOLINT: as a base class would convert
			_r(record ? const_cast<RE::TESObjectREFR*>(record->AsReference()) : nullptr)
		{}

		[[nodiscard]] RE::TESObjectREFR* get() const noexcept { return _r; }
		operator RE::TESObjectREFR*() const noexcept { return _r; }  // NOLINT
		RE::TESObjectREFR* operator->() const noexcept { return _r; }

	private:
		RE::TESObjectREFR* _r{ nullptr };
	};
}
