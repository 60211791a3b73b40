// The published game functions: each id of Offsets.h with the function it names. The types
// are checked against the kit's signatures, so the two sides cannot drift apart.
#include "GameFunctions.h"
#include "Internal.h"

namespace sim
{
	namespace
	{
		template <class Signature, Signature function>
		std::pair<REL::IDPair, const void*> Entry(REL::IDPair id)
		{
			return { id, reinterpret_cast<const void*>(function) };
		}
	}

#define SIM_GAME_FUNCTION(name) Entry<RE::GameFunction::name, &abi::name>(Both(RE::Offset::k##name))

	std::vector<std::pair<REL::IDPair, const void*>> GameFunctions()
	{
		return {
			SIM_GAME_FUNCTION(StringCacheLookup),
			SIM_GAME_FUNCTION(StringCacheAddRef),
			SIM_GAME_FUNCTION(StringCacheRelease),
			SIM_GAME_FUNCTION(MemoryAllocate),
			SIM_GAME_FUNCTION(MemoryDeallocate),
			SIM_GAME_FUNCTION(LookupReferenceByHandle),
			SIM_GAME_FUNCTION(ReferenceGetDisplayFullName),
			SIM_GAME_FUNCTION(PlayerAddSkillExperience),
			SIM_GAME_FUNCTION(ConditionIsTrue),
			SIM_GAME_FUNCTION(UIGetMenu),
			SIM_GAME_FUNCTION(GRefCountAddRef),
			SIM_GAME_FUNCTION(GRefCountRelease),
			SIM_GAME_FUNCTION(MovieCreateArray),
			SIM_GAME_FUNCTION(MovieInvoke),
			SIM_GAME_FUNCTION(GFxArrayPushBack),
			SIM_GAME_FUNCTION(GFxObjectAddRef),
			SIM_GAME_FUNCTION(GFxObjectRelease),
			SIM_GAME_FUNCTION(DebugNotification),
			SIM_GAME_FUNCTION(PlaySound),
			SIM_GAME_FUNCTION(ConsoleLogAddString),
			SIM_GAME_FUNCTION(WorldPtToScreenPt3),
		};
	}

#undef SIM_GAME_FUNCTION

	namespace abi
	{
		const char* GAME_ABI StringCacheLookup(const char* text)
		{
			return text && *text ? Game::Get().Intern(text) : nullptr;
		}
		void GAME_ABI StringCacheAddRef(const char* pooled) { AddStringRef(pooled); }
		void GAME_ABI StringCacheRelease(const char* pooled) { Game::Get().ReleaseString(pooled); }
		void* GAME_ABI MemoryAllocate(std::size_t size) { return HeapAllocate(size); }
		void GAME_ABI MemoryDeallocate(void* pointer) { HeapFree(pointer); }
	}
}
