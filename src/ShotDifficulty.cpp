// Shot difficulty and the experience bonus. All arithmetic is single precision,
// as the game's own values are.

#include "ShotDifficulty.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "FloatingText.h"
#include "Notifications.h"
#include "SKSE/Log.h"
#include "Settings.h"

namespace Tarsivel
{
	namespace
	{
		constexpr std::uint32_t kReportColor = 0xff8000;
		constexpr std::uint32_t kReportSize = 24;

		float Length(const RE::NiPoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

		RE::NiPoint3 Scaled(const RE::NiPoint3& v, float by) { return { v.x * by, v.y * by, v.z * by }; }

		RE::NiPoint3 Cross(const RE::NiPoint3& a, const RE::NiPoint3& b)
		{
			return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
		}

		// A speed or size we may divide by.
		bool Usable(float value) { return std::isfinite(value) && value > 0.0F; }

		// A term the game's values made undefined adds nothing rather than the cap.
		float Term(float value) { return std::isfinite(value) ? value : 0.0F; }

		float Velocity(const RE::TESObjectREFR* ref, RE::NiPoint3& direction)
		{
			RE::NiPoint3 v;
			ref->GetLinearVelocity(v);
			const float speed = Length(v);
			direction = Usable(speed) ? Scaled(v, 1.0F / speed) : RE::NiPoint3{};
			return Usable(speed) ? speed : 0.0F;
		}

		// The widest factor shown or awarded: far beyond any real shot, and short on the HUD.
		// Extreme options (a factor or a cap of 1e38) would otherwise show a 38-digit number
		// and award infinite experience, which the game writes into the save.
		constexpr float kFactorBound = 10000.0F;

		float Bounded(float factor)
		{
			if (std::isfinite(factor) && std::fabs(factor) <= kFactorBound)
				return factor;
			const float bounded = std::isnan(factor) ? 1.0F : std::clamp(factor, -kFactorBound, kFactorBound);
			static std::atomic_flag warned = ATOMIC_FLAG_INIT;
			if (!warned.test_and_set())
				SKSE::log::warn("A shot difficulty of {} is out of range; it counts as {} (said once)", factor, bounded);
			return bounded;
		}

		bool IsFlying(const RE::Actor* target)
		{
			const auto state = target->GetFlyState();
			return state != RE::Actor::FlyState::kNone && state != RE::Actor::FlyState::kPerching;
		}
	}

	float GetShotDifficulty(const RE::Projectile* projectile, const RE::Actor* target, float timeFactor,
		float distFactor, float moveFactor)
	{
		const float t = projectile->livingTime();
		const float flown = std::fmax(t - 0.1F, 0.0F);
		const float time = Term((std::pow(flown + 1.0F, 2.0F) - 1.0F) * 0.5F * timeFactor);

		RE::NiPoint3 uP;
		RE::NiPoint3 uT;
		const float sP = Velocity(projectile->AsReference(), uP);
		const float sT = Velocity(target->AsReference(), uT);

		const auto* controller = target->GetCharController();
		const float halfWidth = controller ? controller->collisionBound.extents.x : 0.0F;
		const float halfHeight = controller ? controller->collisionBound.extents.z : 0.0F;
		const float size = Usable(halfHeight) ? 65.0F / halfHeight : 1.0F;

		const float beyond = std::fmax(projectile->distanceMoved() - sP * 0.1F, 0.0F);
		const float dist = Term((std::pow(beyond / 6000.0F + 1.0F, 2.0F) - 1.0F) * 0.5F * distFactor);

		float move = 0.0F;
		if (sT != 0.0F && sP != 0.0F) {
			const float s = Length(Cross(uT, uP));
			const float k = Usable(halfWidth) ? sT / halfWidth / 2.5F * s : 0.0F;
			move = Term((std::pow(2.0F, 2.0F * t + 1.0F) - 2.0F) * (k * s * moveFactor));
		}

		float r = time + Term(dist * size) + Term(move * size);
		if (IsFlying(target))
			r *= 2.0F;
		return Term(r) + 1.0F;
	}

	void AwardShotDifficulty(RE::Projectile* projectile, RE::Actor* target, RE::PlayerCharacter* shooter,
		bool ruleApplied, float highestDifficulty, FloatingTextBatch& batch)
	{
		float factor = 1.0F;
		if (ruleApplied && Settings::Options.EnableLocationMultiplier && highestDifficulty > 1.0F)
			factor = highestDifficulty;
		if (Settings::Options.EnableDifficultyBonus)
			factor *= GetShotDifficulty(projectile, target, Settings::Options.ShotDifficultyTimeFactor,
				Settings::Options.ShotDifficultyDistFactor, Settings::Options.ShotDifficultyMoveFactor);

		factor = Bounded(factor);

		const auto mode = Settings::Options.EXPNotificationMode;
		if (mode != 0 && (Settings::Options.EnableDifficultyBonus || Settings::Options.EnableLocationMultiplier) &&
			factor >= Settings::Options.ShotDifficultyReportMin) {
			fmt::memory_buffer text;
			FormatShotDifficulty(text, factor);
			bool hud = mode == 2 || mode == 3;
			if ((mode == 1 || mode == 3) && !batch.Add(text.data(), kReportColor, kReportSize))
				hud = true;
			if (hud)
				NotifyShotDifficulty(text.data());
		}

		// Written so that a factor that is not a number stays one (and earns nothing)
		// instead of passing for the cap.
		const float capped = std::isfinite(factor) ? std::min(factor, Settings::Options.ShotDifficultyMax) : 0.0F;
		const auto* weapon = projectile->weaponSource();
		if (capped > 1.0F && weapon && shooter) {
			const float experience = (capped - 1.0F) * static_cast<float>(weapon->GetAttackDamage());
			if (std::isfinite(experience))
				shooter->AddSkillExperience(weapon->skill, experience);
		}
	}
}
