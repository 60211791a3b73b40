/*
 * Declares the functions through which a plug-in calls into the simulated game, and the list that
 * ties them to ids. While booting, Game walks that list, writes a jump slot for each function and
 * records the slot under the id of the booted version, so a call by id lands in the definition. A
 * new function therefore needs a declaration, a definition, an entry in the list and a free jump
 * slot.
 */
#pragma once
// The game functions the kit reaches through the address data, each with the signature of
// RE/GameFunctions.h. Defined beside the objects they serve; Functions.cpp lists them by id.

#include <utility>
#include <vector>

#include "RE/GameFunctions.h"
#include "RE/Skyrim.h"

namespace sim
{
	// id (in both runtime columns) -> the game function it names.
	[[nodiscard]] std::vector<std::pair<REL::RuntimeSelector, const void*>> GameFunctions();
}

namespace sim::abi
{
	// The signature must match RE::GameFunction's type of the same name exactly, as the list
	// passes the function as a template argument of that type.
	RE::BSFixedString* GAME_ABI BSFixedStringCtor(RE::BSFixedString* self, const char* text);
	void GAME_ABI BSFixedStringRelease(const char*& pooled);
	RE::MemoryManager* GAME_ABI MemoryManagerGetSingleton();
	// Returns null when the heap refuses, and for a foreign manager or an alignment that is
	// negative or not a power of two.
	void* GAME_ABI MemoryManagerAllocate(RE::MemoryManager* self, std::size_t size, std::int32_t alignment,
		bool alignmentRequired);
	// The last argument is ignored; a null pointer is accepted.
	void GAME_ABI MemoryManagerDeallocate(RE::MemoryManager* self, void* pointer, bool alignmentRequired);
	void GAME_ABI BSReadWriteLockLockForRead(RE::BSReadWriteLock* self);
	void GAME_ABI BSReadWriteLockUnlockForRead(RE::BSReadWriteLock* self);
	void GAME_ABI BSReadWriteLockLockForWrite(RE::BSReadWriteLock* self);
	void GAME_ABI BSReadWriteLockUnlockForWrite(RE::BSReadWriteLock* self);

	bool GAME_ABI LookupReferenceByHandle(const std::uint32_t& handle, RE::NiPointer<RE::TESObjectREFR>& out);
	const char* GAME_ABI ReferenceGetDisplayFullName(RE::TESObjectREFR* reference);
	void GAME_ABI PlayerAddSkillExperience(RE::PlayerCharacter* player, std::int32_t skill, float experience);

	bool GAME_ABI ConditionIsTrue(const RE::TESCondition* condition, RE::TESObjectREFR* subject,
		RE::TESObjectREFR* target);

	bool GAME_ABI GFxArrayPushBack(RE::GFxValue::ObjectInterface* self, void* data, const RE::GFxValue& value);
	void GAME_ABI GFxObjectAddRef(RE::GFxValue::ObjectInterface* self, RE::GFxValue* value, void* object);
	void GAME_ABI GFxObjectRelease(RE::GFxValue::ObjectInterface* self, RE::GFxValue* value, void* object);
	void GAME_ABI DebugNotification(const char* text, const char* sound, bool cancelIfAlreadyQueued);
	void GAME_ABI PlaySound(const char* editorID);
	void GAME_ABI ConsoleLogVPrint(RE::ConsoleLog* self, const char* format, GAME_VA_LIST args);

	bool GAME_ABI WorldPtToScreenPt3(const float* worldToCam, const RE::NiRect<float>* port,
		const RE::NiPoint3* point, float* x, float* y, float* z, float zeroTolerance);
}
