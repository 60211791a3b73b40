#pragma once
// The signatures of the game functions named in Offsets.h, as the game exports them: every one
// uses the Windows x64 convention. The kit calls them; the game implements them.

#include <cstddef>
#include <cstdint>

#include "REL/Relocation.h"
#include "RE/BSCore.h"

namespace RE
{
	class TESForm;
	class TESObjectREFR;
	class Actor;
	class PlayerCharacter;
	class MagicCaster;
	class MagicItem;
	class TESCondition;
	class NiAVObject;
	class UI;
	class IMenu;
	class GFxMovieView;
	class GFxValue;
	class ConsoleLog;
	struct GRefCountBase;
}

namespace RE::GameFunction
{
	// Pooled strings: Lookup returns the pooled text with one reference counted for the caller.
	using StringCacheLookup = const char*(GAME_ABI*)(const char* text);
	using StringCacheAddRef = void(GAME_ABI*)(const char* pooled);
	using StringCacheRelease = void(GAME_ABI*)(const char* pooled);

	using MemoryAllocate = void*(GAME_ABI*)(std::size_t size);
	using MemoryDeallocate = void(GAME_ABI*)(void* pointer);

	// True with the reference counted into `out`; false with `out` null when the handle names
	// nothing live.
	using LookupReferenceByHandle = bool(GAME_ABI*)(const std::uint32_t& handle, NiPointer<TESObjectREFR>& out);
	// Member functions: `this` first.
	using ReferenceGetDisplayFullName = const char*(GAME_ABI*)(TESObjectREFR* reference);
	using PlayerAddSkillExperience = void(GAME_ABI*)(PlayerCharacter* player, std::int32_t skill, float experience);

	using ConditionIsTrue = bool(GAME_ABI*)(const TESCondition* condition, TESObjectREFR* subject,
		TESObjectREFR* target);

	// Returns the menu with one count for the caller, or null. `name` is a pooled text or null.
	using UIGetMenu = IMenu*(GAME_ABI*)(UI* ui, const char* name);
	using GRefCountAddRef = void(GAME_ABI*)(GRefCountBase* object);
	using GRefCountRelease = void(GAME_ABI*)(GRefCountBase* object);
	using MovieCreateArray = void(GAME_ABI*)(GFxMovieView* movie, GFxValue* out);
	using MovieInvoke = bool(GAME_ABI*)(GFxMovieView* movie, const char* name, GFxValue* result,
		const GFxValue* args, std::uint32_t numArgs);
	using GFxArrayPushBack = bool(GAME_ABI*)(GFxValue* array, const GFxValue* value);
	// A managed value's object: `data` is the value's object pointer.
	using GFxObjectAddRef = void(GAME_ABI*)(GFxMovieView* movie, void* data);
	using GFxObjectRelease = void(GAME_ABI*)(GFxMovieView* movie, void* data);

	using DebugNotification = void(GAME_ABI*)(const char* text, const char* sound, bool cancelIfAlreadyQueued);
	using PlaySound = bool(GAME_ABI*)(const char* editorID);
	using ConsoleLogAddString = void(GAME_ABI*)(ConsoleLog* console, const char* line);

	using WorldPtToScreenPt3 = bool(GAME_ABI*)(const float* worldToCam, const NiRect<float>* port,
		const NiPoint3* point, float* x, float* y, float* z, float zeroTolerance);
}
