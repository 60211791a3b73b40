#pragma once
// The signatures of the game functions named in Offsets.h, as the game exports them: every one
// uses the Windows x64 convention. The kit calls them; the game implements them.

#include <cstddef>
#include <cstdint>

#include "REL/Relocation.h"
#include "RE/BSCore.h"
#include "RE/C/ConsoleLog.h"
#include "RE/G/GFxValue.h"

namespace RE
{
	class TESForm;
	class TESObjectREFR;
	class Actor;
	class PlayerCharacter;
	class MagicCaster;
	class MagicItem;
	class TESCondition;
	class MemoryManager;
	struct BSReadWriteLock;
	class NiAVObject;
	class GFxValue;
	class ConsoleLog;
}

namespace RE::GameFunction
{
	// Pooled strings. The constructor writes the pooled text into *self, with one reference
	// counted for it; the release drops that reference and clears the pointer it is given.
	using BSFixedStringCtor = BSFixedString*(GAME_ABI*)(BSFixedString* self, const char* text);
	using BSFixedStringRelease = void(GAME_ABI*)(const char*& pooled);

	using MemoryManagerGetSingleton = MemoryManager*(GAME_ABI*)();
	using MemoryManagerAllocate = void*(GAME_ABI*)(MemoryManager* self, std::size_t size, std::int32_t alignment,
		bool alignmentRequired);
	using MemoryManagerDeallocate = void(GAME_ABI*)(MemoryManager* self, void* pointer, bool alignmentRequired);

	using BSReadWriteLockLockForRead = void(GAME_ABI*)(BSReadWriteLock* self);
	using BSReadWriteLockUnlockForRead = void(GAME_ABI*)(BSReadWriteLock* self);
	using BSReadWriteLockLockForWrite = void(GAME_ABI*)(BSReadWriteLock* self);
	using BSReadWriteLockUnlockForWrite = void(GAME_ABI*)(BSReadWriteLock* self);

	// True with the reference counted into `out`; false with `out` null when the handle names
	// nothing live.
	using LookupReferenceByHandle = bool(GAME_ABI*)(const std::uint32_t& handle, NiPointer<TESObjectREFR>& out);
	// Member functions: `this` first.
	using ReferenceGetDisplayFullName = const char*(GAME_ABI*)(TESObjectREFR* reference);
	using PlayerAddSkillExperience = void(GAME_ABI*)(PlayerCharacter* player, std::int32_t skill, float experience);

	using ConditionIsTrue = bool(GAME_ABI*)(const TESCondition* condition, TESObjectREFR* subject,
		TESObjectREFR* target);

	// The movie's object interface, on a managed value's object (`data`, `object`).
	using GFxArrayPushBack = bool(GAME_ABI*)(GFxValue::ObjectInterface* self, void* data, const GFxValue& value);
	using GFxObjectAddRef = void(GAME_ABI*)(GFxValue::ObjectInterface* self, GFxValue* value, void* object);
	using GFxObjectRelease = void(GAME_ABI*)(GFxValue::ObjectInterface* self, GFxValue* value, void* object);

	using DebugNotification = void(GAME_ABI*)(const char* text, const char* sound, bool cancelIfAlreadyQueued);
	using PlaySound = void(GAME_ABI*)(const char* editorID);
	using ConsoleLogVPrint = void(GAME_ABI*)(ConsoleLog* self, const char* format, GAME_VA_LIST args);

	using WorldPtToScreenPt3 = bool(GAME_ABI*)(const float* worldToCam, const NiRect<float>* port,
		const NiPoint3* point, float* x, float* y, float* z, float zeroTolerance);
}
