// References, actors and the player: the game functions the kit calls by id.
#include "RE/References.h"

#include "RE/GameFunctions.h"
#include "RE/Offsets.h"

namespace RE
{
	namespace
	{
		// The game function of the entry `Id`, in the running version's column.
		template <class Fn, REL::RuntimeSelector Id>
		[[nodiscard]] Fn Function()
		{
			return reinterpret_cast<Fn>(REL::CachedAddress<Id>());
		}
	}

	NiPointer<TESObjectREFR> LookupReferenceByHandle(ObjectRefHandle handle)
	{
		NiPointer<TESObjectREFR> reference;
		if (!handle)
			return reference;
		// The game counts the reference it writes into `reference` for us.
		if (!Function<GameFunction::LookupReferenceByHandle, Offset::kLookupReferenceByHandle>()(handle.native, reference))
			reference.reset();
		return reference;
	}

	const char* TESObjectREFR::GetDisplayFullName()
	{
		const char* name =
			Function<GameFunction::ReferenceGetDisplayFullName, Offset::kReferenceGetDisplayFullName>()(this);
		return name ? name : "";
	}

	PlayerCharacter* PlayerCharacter::GetSingleton()
	{
		return *reinterpret_cast<PlayerCharacter**>(REL::CachedAddress<Offset::kPlayerCharacterSingleton>());
	}

	void PlayerCharacter::AddSkillExperience(ActorValue skill, float experience)
	{
		Function<GameFunction::PlayerAddSkillExperience, Offset::kPlayerAddSkillExperience>()(
			this, static_cast<std::int32_t>(skill), experience);
	}
}
