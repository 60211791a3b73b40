#pragma once
// Stand-ins the hook sources reach outside themselves: the host's performance counter and the
// impact handler, both under the test's control.

#include <cstdint>
#include <functional>
#include <vector>

#include "RE/Skyrim.h"

namespace test
{
	// What the counter reads from now on.
	void SetCounter(std::int64_t value) noexcept;

	struct ImpactCall
	{
		RE::Projectile* projectile;
		RE::TESObjectREFR* target;
		RE::Projectile::ImpactData* impact;
	};
	// Every call of the impact handler since the last ClearImpactCalls.
	[[nodiscard]] const std::vector<ImpactCall>& ImpactCalls() noexcept;
	void ClearImpactCalls() noexcept;
	// The next impact handler call throws this text instead of returning.
	void ThrowFromNextImpact(const char* what) noexcept;

	// What the impact handler does besides recording the call; empty: nothing.
	using ImpactAction = std::function<void(RE::Projectile*, RE::TESObjectREFR*, RE::Projectile::ImpactData*)>;
	void SetImpactAction(ImpactAction action);
}
