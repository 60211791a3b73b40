#pragma once
// The simulated game's internal services, shared between its sources.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "State.h"

namespace sim
{
	// Strings.cpp
	// Sets a game string field that holds nothing yet, without the kit's assignment.
	void SetString(RE::BSFixedString& field, std::string_view text);

	// EditorIDs.cpp
	void CreateEditorIDTable(State& state);
	void InsertEditorID(State& state, RE::TESForm* form, std::string_view editorID);
	[[nodiscard]] RE::TESForm* FindByEditorID(const State& state, std::string_view editorID);

	// Heap.cpp
	void CreateHeap(State& state);
	// Zeroed; `alignment` 0 for the heap's own.
	[[nodiscard]] void* HeapAllocate(std::size_t size, std::size_t alignment = 0) noexcept;
	void HeapFree(void* pointer) noexcept;

	// Tables.cpp: every object kind's table, into state.tables.
	void BuildTables(State& state);

	// A game record of `size` bytes (at least the declared part), zeroed and placed in the arena.
	template <class T>
	[[nodiscard]] T* NewRecord(State& state, std::size_t size)
	{
		void* bytes = state.arena.Allocate(size > sizeof(T) ? size : sizeof(T), 16);
		return ::new (bytes) T{};
	}

	// World.cpp
	void RegisterForm(State& state, RE::TESForm* form, RE::FormType type, std::uint32_t formID,
		std::string_view editorID);
	// Writes the table an extra data list begins with from 1.6.629 on.
	void InitExtraList(const State& state, RE::ExtraDataList& list) noexcept;
	// Gives the reference its handle, the world's own count and its tables.
	void RegisterReference(State& state, RE::TESObjectREFR* reference, void** table);
	[[nodiscard]] RE::MagicCaster* CasterOf(RE::TESObjectREFR* reference, std::uint32_t source);
	void GAME_ABI CastSpellImmediate(void* caster, RE::MagicItem* spell, bool noHitEffectArt, RE::TESObjectREFR* target,
		float effectiveness, bool hostileEffectivenessOnly, float magnitudeOverride, RE::Actor* blameActor);
	void CreatePlayer(State& state);
	[[nodiscard]] ReferenceInfo& InfoOf(Ref reference);
	[[nodiscard]] float BaseActorValue(const RE::TESObjectREFR* reference, std::int32_t value);

	// Feedback.cpp
	void CreateInterface(State& state);

	// Functions.cpp: id (in both runtime columns) -> the game function it names.
	[[nodiscard]] std::vector<std::pair<REL::RuntimeSelector, const void*>> GameFunctions();
	// Called by the machine code of the arrow flow.
	std::uintptr_t GAME_ABI HitDataFunction(void* context, RE::HitData* hit);
	RE::BGSImpactData* GAME_ABI ImpactDataFunction(void* a, void* b, void* c, void* d, void* e, void* f);
	std::uintptr_t GAME_ABI ProjectileImpactVirtual(void* projectile);

	// Code.cpp: the four site-holding functions, into state.sites. The E8 sites call these slots.
	void BuildCode(State& state, std::uintptr_t hitDataSlot, std::uintptr_t impactDataSlot);

	// Game.cpp
	void WriteGlobal(State& state, Global slot, const void* object) noexcept;

	// The arguments the impact-site function hands the impact-data function, after the first.
	inline constexpr std::uint64_t kImpactArgument[5] = { 0x1111'2222'3333'4444ULL, 0x5555'6666'7777'8888ULL,
		0x9999'AAAA'BBBB'CCCCULL, 0xDDDD'EEEE'FFFF'0001ULL, 0x0202'0303'0404'0505ULL };
	// What the hit-data function returns to its caller, so passing it on can be checked.
	inline constexpr std::uintptr_t kHitDataResult = 0x7A7A'0000'1234'5678ULL;
	inline constexpr std::uintptr_t kProjectileVirtualResult = 0x5C05'C05C'0000'0001ULL;
}
