// References, actors, the player and magic casters, through the game's own operations.
#include "RE/References.h"

#include "Game.h"

namespace RE
{
	NiPointer<TESObjectREFR> LookupReferenceByHandle(ObjectRefHandle handle)
	{
		if (!handle)
			return {};
		// The game counts the reference it returns for us.
		return NiPointer<TESObjectREFR>::Adopt(
			detail::GameFunction<GameFunction::LookupReferenceByHandle, Offset::kLookupReferenceByHandle>()(handle.native));
	}

	bool TESObjectREFR::IsDead(bool notEssential) const
	{
		return detail::GameFunction<GameFunction::ReferenceIsDead, Offset::kReferenceIsDead>()(this, notEssential);
	}

	NiAVObject* TESObjectREFR::Get3D() const
	{
		return detail::GameFunction<GameFunction::ReferenceGet3D, Offset::kReferenceGet3D>()(this);
	}

	void TESObjectREFR::GetLinearVelocity(NiPoint3& velocity) const
	{
		detail::GameFunction<GameFunction::ReferenceGetLinearVelocity, Offset::kReferenceGetLinearVelocity>()(this, &velocity);
	}

	const char* TESObjectREFR::GetDisplayFullName()
	{
		const char* name =
			detail::GameFunction<GameFunction::ReferenceGetDisplayFullName, Offset::kReferenceGetDisplayFullName>()(this);
		return name ? name : "";
	}

	bool Actor::IsValidTarget(TESObjectREFR* other) const
	{
		return detail::GameFunction<GameFunction::ActorIsValidTarget, Offset::kActorIsValidTarget>()(this, other);
	}

	float Actor::GetBaseActorValue(ActorValue av) const
	{
		return detail::GameFunction<GameFunction::ActorGetBaseActorValue, Offset::kActorGetBaseActorValue>()(
			this, static_cast<std::int32_t>(av));
	}

	MagicCaster* Actor::GetMagicCaster(MagicSystem::CastingSource source)
	{
		return detail::GameFunction<GameFunction::ActorGetMagicCaster, Offset::kActorGetMagicCaster>()(
			this, static_cast<std::uint32_t>(source));
	}

	PlayerCharacter* PlayerCharacter::GetSingleton()
	{
		return detail::GameGlobal<PlayerCharacter, Offset::kPlayerCharacterSingleton>();
	}

	void PlayerCharacter::AddSkillExperience(ActorValue skill, float experience)
	{
		detail::GameFunction<GameFunction::PlayerAddSkillExperience, Offset::kPlayerAddSkillExperience>()(
			this, static_cast<std::int32_t>(skill), experience);
	}

	void MagicCaster::CastSpellImmediate(MagicItem* spell, bool noHitEffectArt, TESObjectREFR* target, float effectiveness,
		bool hostileEffectivenessOnly, float magnitudeOverride, Actor* blameActor)
	{
		detail::GameFunction<GameFunction::MagicCasterCastSpellImmediate, Offset::kMagicCasterCastSpellImmediate>()(
			this, spell, noHitEffectArt, target, effectiveness, hostileEffectivenessOnly, magnitudeOverride, blameActor);
	}
}
