// The published game functions: each id of Offsets.h with the function it names. The types
// are checked against the kit's signatures, so the two sides cannot drift apart.
#include "GameFunctions.h"

namespace sim
{
	namespace
	{
		template <class Signature, Signature function>
		std::pair<REL::RuntimeSelector, const void*> Entry(REL::RuntimeSelector id)
		{
			return { id, reinterpret_cast<const void*>(function) };
		}
	}

#define SIM_GAME_FUNCTION(name) Entry<RE::GameFunction::name, &abi::name>(RE::Offset::k##name)

	std::vector<std::pair<REL::RuntimeSelector, const void*>> GameFunctions()
	{
		return {
			SIM_GAME_FUNCTION(BSFixedStringCtor),
			SIM_GAME_FUNCTION(BSFixedStringRelease),
			SIM_GAME_FUNCTION(MemoryManagerGetSingleton),
			SIM_GAME_FUNCTION(MemoryManagerAllocate),
			SIM_GAME_FUNCTION(MemoryManagerDeallocate),
			SIM_GAME_FUNCTION(BSReadWriteLockLockForRead),
			SIM_GAME_FUNCTION(BSReadWriteLockUnlockForRead),
			SIM_GAME_FUNCTION(BSReadWriteLockLockForWrite),
			SIM_GAME_FUNCTION(BSReadWriteLockUnlockForWrite),
			SIM_GAME_FUNCTION(LookupReferenceByHandle),
			SIM_GAME_FUNCTION(ReferenceGetDisplayFullName),
			SIM_GAME_FUNCTION(PlayerAddSkillExperience),
			SIM_GAME_FUNCTION(ConditionIsTrue),
			SIM_GAME_FUNCTION(GFxArrayPushBack),
			SIM_GAME_FUNCTION(GFxObjectAddRef),
			SIM_GAME_FUNCTION(GFxObjectRelease),
			SIM_GAME_FUNCTION(DebugNotification),
			SIM_GAME_FUNCTION(PlaySound),
			SIM_GAME_FUNCTION(ConsoleLogVPrint),
			SIM_GAME_FUNCTION(WorldPtToScreenPt3),
		};
	}

#undef SIM_GAME_FUNCTION
}
