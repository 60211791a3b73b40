#pragma once
// The player's actor. Tarsivel reaches it only through the singleton, its form ID and one
// member function, so the members that moved at 1.7.99 are not declared.

#include "RE/A/Actor.h"

namespace RE
{
	class PlayerCharacter
	{
	public:
		static constexpr std::uint32_t kPlayerFormID = 0x14;

		Actor actor;  // 00

		RE_REFERENCE_OPERATIONS
		[[nodiscard]] Actor* AsActor() noexcept { return &actor; }

		// The slot holds a counted pointer; the game keeps the count.
		[[nodiscard]] static PlayerCharacter* GetSingleton();
		// The player's actor, or null when `actor` is someone else.
		[[nodiscard]] static PlayerCharacter* From(Actor* actor) noexcept
		{
			return actor && actor->GetFormID() == kPlayerFormID ? reinterpret_cast<PlayerCharacter*>(actor) : nullptr;
		}
		void AddSkillExperience(ActorValue skill, float experience);
	};
	static_assert(std::is_standard_layout_v<PlayerCharacter>);
}
