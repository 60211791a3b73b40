#pragma once
// The game functions the kit reaches through the address data, each with the signature of
// RE/GameFunctions.h. Defined beside the objects they serve.

#include "RE/GameFunctions.h"
#include "RE/Skyrim.h"

namespace sim::abi
{
	const char* GAME_ABI StringCacheLookup(const char* text);
	void GAME_ABI StringCacheAddRef(const char* pooled);
	void GAME_ABI StringCacheRelease(const char* pooled);
	void* GAME_ABI MemoryAllocate(std::size_t size);
	void GAME_ABI MemoryDeallocate(void* pointer);

	bool GAME_ABI LookupReferenceByHandle(const std::uint32_t& handle, RE::NiPointer<RE::TESObjectREFR>& out);
	const char* GAME_ABI ReferenceGetDisplayFullName(RE::TESObjectREFR* reference);
	void GAME_ABI PlayerAddSkillExperience(RE::PlayerCharacter* player, std::int32_t skill, float experience);

	bool GAME_ABI ConditionIsTrue(const RE::TESCondition* condition, RE::TESObjectREFR* subject,
		RE::TESObjectREFR* target);

	RE::IMenu* GAME_ABI UIGetMenu(RE::UI* ui, const char* name);
	void GAME_ABI GRefCountAddRef(RE::GRefCountBase* object);
	void GAME_ABI GRefCountRelease(RE::GRefCountBase* object);
	void GAME_ABI MovieCreateArray(RE::GFxMovieView* movie, RE::GFxValue* out);
	bool GAME_ABI MovieInvoke(RE::GFxMovieView* movie, const char* name, RE::GFxValue* result,
		const RE::GFxValue* args, std::uint32_t numArgs);
	bool GAME_ABI GFxArrayPushBack(RE::GFxValue* array, const RE::GFxValue* value);
	void GAME_ABI GFxObjectAddRef(RE::GFxMovieView* movie, void* data);
	void GAME_ABI GFxObjectRelease(RE::GFxMovieView* movie, void* data);
	void GAME_ABI DebugNotification(const char* text, const char* sound, bool cancelIfAlreadyQueued);
	bool GAME_ABI PlaySound(const char* editorID);
	void GAME_ABI ConsoleLogAddString(RE::ConsoleLog* console, const char* line);

	bool GAME_ABI WorldPtToScreenPt3(const float* worldToCam, const RE::NiRect<float>* port,
		const RE::NiPoint3* point, float* x, float* y, float* z, float zeroTolerance);
}
