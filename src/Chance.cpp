// Health-scaled chances and the percent roll.

#include "Chance.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Tarsivel
{
	float HealthChanceFactor(float f, float damage, float health, bool cap) noexcept
	{
		if (health == 0.0F)
			return 1.0F;

		const float q = damage / health;
		float factor = 1.0F;
		if (f > 0.0F)
			factor = q / f;
		else if (f < 0.0F)
			factor = 1.0F / (q / -f);

		// 0/0 and inf/inf have no meaning as a scaling; keep the chance as written.
		if (std::isnan(factor))
			return 1.0F;
		return cap && factor > 1.0F ? 1.0F : factor;
	}

	float HealthChanceFactor(float f, float damage, const RE::Actor* target, bool cap)
	{
		const float health = target ? target->GetBaseActorValue(RE::ActorValue::kHealth) : 0.0F;
		return HealthChanceFactor(f, damage, health, cap);
	}

	std::int32_t ScaledChance(std::int32_t chance, float factor) noexcept
	{
		using Limits = std::numeric_limits<std::int32_t>;
		// 2^31 exactly; every float below it converts without overflow.
		constexpr float kTwo31 = 2147483648.0F;

		if (std::isnan(factor))
			factor = 1.0F;
		const float scaled = static_cast<float>(chance) * factor;
		if (std::isnan(scaled))  // 0 x infinity: a chance of nothing stays nothing
			return 0;
		if (scaled >= kTwo31)
			return Limits::max();
		if (scaled <= -kTwo31)
			return Limits::min();
		return static_cast<std::int32_t>(scaled);
	}

	std::int32_t DrawPercent() noexcept
	{
		return std::rand() % 100;
	}

	bool RollPercent(std::int32_t chance) noexcept
	{
		return DrawPercent() <= chance;
	}
}
