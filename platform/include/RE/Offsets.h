#pragma once
// Address-library ids of the game functions and globals that the kit reaches.
// The simulated game publishes exactly these ids in its address data. Where a
// location differs between runtimes, both columns are given.

#include <cstdint>
#include <string_view>

#include "REL/Relocation.h"

namespace RE::Offset
{
	// Game globals: each entry names a slot that holds the singleton's pointer.
	inline constexpr REL::RuntimeSelector kUISingleton{ 514178, 400327 };
	inline constexpr REL::RuntimeSelector kPlayerCharacterSingleton{ 517014, 403521 };  // slot: NiPointer<PlayerCharacter>
	inline constexpr REL::RuntimeSelector kPlayerCameraSingleton{ 514642, 400802 };
	inline constexpr REL::RuntimeSelector kConsoleLogSingleton{ 515064, 401203 };
	inline constexpr REL::RuntimeSelector kAllFormsByEditorID{ 514352, 400509 };  // slot: BSTHashMap<BSFixedString, TESForm*>*
	// Not a slot: the editor-ID table's BSReadWriteLock itself.
	inline constexpr REL::RuntimeSelector kAllFormsByEditorIDLock{ 514361, 400518 };

	// The 4x4 world-to-camera matrix itself (not a pointer to it). Unverified: both ids exist in
	// the address data, but no kit names what they find; kept as the plug-in has always used them.
	inline constexpr REL::RuntimeSelector kWorldToCameraMatrix{ 519579, 406126 };

	// Game functions (Windows x64 convention); signatures in GameFunctions.h.
	// The pool's add-ref is done inline (RE/B/BSFixedString.h): the game has no function for it.
	inline constexpr REL::RuntimeSelector kBSFixedStringCtor{ 67819, 69161 };
	inline constexpr REL::RuntimeSelector kBSFixedStringRelease{ 67847, 69192 };
	inline constexpr REL::RuntimeSelector kMemoryManagerGetSingleton{ 11045, 11141 };
	inline constexpr REL::RuntimeSelector kMemoryManagerAllocate{ 66859, 68115 };
	inline constexpr REL::RuntimeSelector kMemoryManagerDeallocate{ 66861, 68117 };
	inline constexpr REL::RuntimeSelector kBSReadWriteLockLockForRead{ 66976, 68233 };
	inline constexpr REL::RuntimeSelector kBSReadWriteLockUnlockForRead{ 66982, 68239 };
	inline constexpr REL::RuntimeSelector kBSReadWriteLockLockForWrite{ 66977, 68234 };
	inline constexpr REL::RuntimeSelector kBSReadWriteLockUnlockForWrite{ 66983, 68240 };
	inline constexpr REL::RuntimeSelector kLookupReferenceByHandle{ 12204, 12332 };
	inline constexpr REL::RuntimeSelector kReferenceGetDisplayFullName{ 19354, 19781 };  // TESObjectREFR::GetDisplayFullName
	inline constexpr REL::RuntimeSelector kPlayerAddSkillExperience{ 39413, 40488 };     // PlayerCharacter::AddSkillExperience
	// References, actors, projectiles, nodes, extra data and magic casters are otherwise
	// reached through their own tables, at the indices named beside each record.
	inline constexpr REL::RuntimeSelector kConditionIsTrue{ 29074, 29888 };
	// The menu look-up and Scaleform's counts are inline, the movie's operations virtual
	// (RE/U/UI.h, RE/G/GRefCountBase.h, RE/G/GFxMovieView.h).
	inline constexpr REL::RuntimeSelector kGFxArrayPushBack{ 80248, 82273 };
	inline constexpr REL::RuntimeSelector kGFxObjectRelease{ 80245, 82270 };
	inline constexpr REL::RuntimeSelector kGFxObjectAddRef{ 80244, 82269 };  // copies of managed values
	inline constexpr REL::RuntimeSelector kDebugNotification{ 52050, 52933 };
	inline constexpr REL::RuntimeSelector kPlaySound{ 52054, 52939 };
	inline constexpr REL::RuntimeSelector kConsoleLogVPrint{ 50180, 51110 };
	inline constexpr REL::RuntimeSelector kWorldPtToScreenPt3{ 69270, 70640 };

	// Hook sites are owned by the plug-in and listed there.

	// Every entry above, with what it is for: what a check of an installed game lists when the
	// address library lacks one.
	struct Named
	{
		REL::RuntimeSelector selector;
		std::string_view what;
	};
	inline constexpr Named kAll[] = {
		{ kUISingleton, "the UI singleton" },
		{ kPlayerCharacterSingleton, "the player character singleton" },
		{ kPlayerCameraSingleton, "the player camera singleton" },
		{ kConsoleLogSingleton, "the console log singleton" },
		{ kAllFormsByEditorID, "the editor-ID form table" },
		{ kAllFormsByEditorIDLock, "the editor-ID table's lock" },
		{ kWorldToCameraMatrix, "the world-to-camera matrix" },
		{ kBSFixedStringCtor, "the pooled string's constructor" },
		{ kBSFixedStringRelease, "the pooled string's release" },
		{ kMemoryManagerGetSingleton, "the memory manager" },
		{ kMemoryManagerAllocate, "the memory manager's allocation" },
		{ kMemoryManagerDeallocate, "the memory manager's release" },
		{ kBSReadWriteLockLockForRead, "the read-write lock's read lock" },
		{ kBSReadWriteLockUnlockForRead, "the read-write lock's read unlock" },
		{ kBSReadWriteLockLockForWrite, "the read-write lock's write lock" },
		{ kBSReadWriteLockUnlockForWrite, "the read-write lock's write unlock" },
		{ kLookupReferenceByHandle, "the look-up of a reference by its handle" },
		{ kReferenceGetDisplayFullName, "a reference's display name" },
		{ kPlayerAddSkillExperience, "the player's skill experience" },
		{ kConditionIsTrue, "the test of a condition" },
		{ kGFxArrayPushBack, "the interface's array push" },
		{ kGFxObjectRelease, "the interface's value release" },
		{ kGFxObjectAddRef, "the interface's value copy" },
		{ kDebugNotification, "the HUD notification" },
		{ kPlaySound, "the sound player" },
		{ kConsoleLogVPrint, "the console's print" },
		{ kWorldPtToScreenPt3, "the world-to-screen projection" },
	};

	// Looks every entry up for the running runtime once: an address library that lacks one, or
	// places one outside the game's image, ends the game at load through the fatal report, and
	// not at the first arrow that needs it.
	inline void ResolveAll(const REL::GameVersion& version)
	{
		const auto& database = REL::IDDatabase::get();
		for (const auto& named : kAll)
			static_cast<void>(database.offset(named.selector.Id(version)));
	}
}
