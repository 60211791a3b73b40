#pragma once
// Address-library ids of the game functions and globals that the kit reaches.
// The simulated game publishes exactly these ids in its address data. Where a
// location differs between runtimes, both columns are given.

#include <cstdint>

#include "REL/Relocation.h"

namespace RE::Offset
{
	// Game globals: each entry names a slot that holds the singleton's pointer.
	inline constexpr std::uint64_t kUISingleton = 900001;
	inline constexpr REL::IDPair kPlayerCharacterSingleton{ 517014, 403521 };  // slot: NiPointer<PlayerCharacter>
	inline constexpr std::uint64_t kPlayerCameraSingleton = 900003;
	inline constexpr std::uint64_t kConsoleLogSingleton = 900004;
	inline constexpr std::uint64_t kAllFormsByEditorID = 900005;  // slot: BSTHashMap<BSFixedString, TESForm*>*

	// The 4x4 world-to-camera matrix itself (not a pointer to it).
	inline constexpr std::uint64_t kWorldToCameraMatrixSE = 519579;
	inline constexpr std::uint64_t kWorldToCameraMatrixAE = 406126;

	// Game functions (Windows x64 convention); signatures in GameFunctions.h.
	inline constexpr std::uint64_t kStringCacheLookup = 910001;
	inline constexpr std::uint64_t kStringCacheAddRef = 910002;
	inline constexpr std::uint64_t kStringCacheRelease = 910003;
	inline constexpr std::uint64_t kMemoryAllocate = 910010;
	inline constexpr std::uint64_t kMemoryDeallocate = 910011;
	inline constexpr REL::IDPair kLookupReferenceByHandle{ 12204, 12332 };
	inline constexpr REL::IDPair kReferenceGetDisplayFullName{ 19354, 19781 };  // TESObjectREFR::GetDisplayFullName
	inline constexpr REL::IDPair kPlayerAddSkillExperience{ 39413, 40488 };     // PlayerCharacter::AddSkillExperience
	// References, actors, projectiles, nodes, extra data and magic casters are otherwise
	// reached through their own tables, at the indices named beside each record.
	inline constexpr std::uint64_t kConditionIsTrue = 910040;
	inline constexpr std::uint64_t kUIGetMenu = 910050;
	inline constexpr std::uint64_t kGRefCountAddRef = 910051;
	inline constexpr std::uint64_t kGRefCountRelease = 910052;
	inline constexpr std::uint64_t kMovieCreateArray = 910053;
	inline constexpr std::uint64_t kMovieInvoke = 910054;
	inline constexpr std::uint64_t kGFxArrayPushBack = 910055;
	inline constexpr std::uint64_t kGFxObjectRelease = 910056;
	inline constexpr std::uint64_t kGFxObjectAddRef = 910057;  // copies of managed values
	inline constexpr std::uint64_t kDebugNotification = 910060;
	inline constexpr std::uint64_t kPlaySound = 910061;
	inline constexpr std::uint64_t kConsoleLogAddString = 910062;
	inline constexpr std::uint64_t kWorldPtToScreenPt3 = 910070;

	// Hook sites are owned by the plug-in and listed there.
}
