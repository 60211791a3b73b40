#pragma once
// How hard the player's shot was, and the skill experience it earns.

#include "RE/Skyrim.h"

namespace Tarsivel
{
	class FloatingTextBatch;

	// 1.0 for a trivial shot; grows with flight time, distance, the target's motion
	// across the line of flight and its smallness, and doubles for a flying target.
	// A velocity or size the game reports as zero or not finite adds nothing.
	[[nodiscard]] float GetShotDifficulty(const RE::Projectile* projectile, const RE::Actor* target,
		float timeFactor, float distFactor, float moveFactor);

	// For the player's arrow, after the rules: reports the difficulty (floating text
	// or HUD, by `EXPNotificationMode`) and awards experience in the weapon's skill.
	void AwardShotDifficulty(RE::Projectile* projectile, RE::Actor* target, RE::PlayerCharacter* shooter,
		bool ruleApplied, float highestDifficulty, FloatingTextBatch& batch);
}
