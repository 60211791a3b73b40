#pragma once
// The world's forms and references, as the game's other parts build and read them.

#include <cstdint>
#include <string_view>

#include "State.h"

namespace sim
{
	void RegisterForm(State& state, RE::TESForm* form, RE::FormType type, std::uint32_t formID,
		std::string_view editorID);
	// Gives the reference its handle, the world's own count and its tables.
	void RegisterReference(State& state, RE::TESObjectREFR* reference, void** table);
	[[nodiscard]] RE::MagicCaster* CasterOf(RE::TESObjectREFR* reference, std::uint32_t source);
	void GAME_ABI CastSpellImmediate(void* caster, RE::MagicItem* spell, bool noHitEffectArt, RE::TESObjectREFR* target,
		float effectiveness, bool hostileEffectivenessOnly, float magnitudeOverride, RE::Actor* blameActor);
	void CreatePlayer(State& state);
	[[nodiscard]] ReferenceInfo& InfoOf(Ref reference);
	[[nodiscard]] float BaseActorValue(const RE::TESObjectREFR* reference, std::int32_t value);
}
