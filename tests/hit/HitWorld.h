#pragma once
// A small world for the hit evaluation's tests: the booted-game fixture with the game's
// clock, what the plug-in wrote to the debugger, and helpers that keep each case to a few lines.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "PendingHits.h"
#include "Settings.h"
#include "Tarsivel.h"
#include "sim/Feedback.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"
#include "sim/World.h"
#include "support/GameTest.h"

namespace hit
{
	// What the plug-in wrote to the debugger since the test began.
	[[nodiscard]] std::vector<std::string>& DebugLines();
	// Off: lines are dropped, so that keeping them allocates nothing.
	[[nodiscard]] bool& CapturingDebugLines();
	// What the host answers when the plug-in asks whether a debugger is attached (yes, as the
	// simulated games answer); each test starts with the plug-in's decision taken on it.
	[[nodiscard]] bool& DebuggerAttached();

	// A rule that applies at the nodes `regexp` matches, with nothing else to it.
	[[nodiscard]] Settings::LocationRule Rule(std::string_view regexp, float multiplier = 1.0F, bool continues = false);

	class World : public support::GameTest
	{
	protected:
		void SetUp() override;
		[[nodiscard]] support::GameSetup Needs() const override
		{
			support::GameSetup setup;
			setup.clock = true;
			return setup;
		}

		// An NPC standing at `position` with the humanoid skeleton.
		[[nodiscard]] RE::Actor* PlaceNpc(RE::NiPoint3 position, const std::string& name = "Bandit");

		// The world point of a named node of `actor`'s 3D.
		[[nodiscard]] RE::NiPoint3 PointOf(RE::Actor* actor, const std::string& node);
		[[nodiscard]] RE::NiNode* NodeOf(RE::Actor* actor, const std::string& node);

		// The projectile and first impact record of an arrow that has struck, ready for
		// OnProjectileImpact (the game has not yet processed its hit).
		struct Arrow
		{
			sim::Strike strike;
			RE::Projectile* projectile{ nullptr };
			RE::Projectile::ImpactData* impact{ nullptr };
		};
		[[nodiscard]] Arrow Strike(const sim::Shot& shot);
	};

	// Everything the impact handler can change, taken before and after a call.
	struct Outputs
	{
		std::size_t pendingHits{ 0 };
		float capturedDamage{ 0.0F };
		RE::BGSImpactData* impactOverride{ nullptr };
		RE::ImpactResult projectileResult{ RE::ImpactResult::kNone };
		RE::ImpactResult recordResult{ RE::ImpactResult::kNone };
		float effectMagnitude{ 0.0F };
		float effectDuration{ 0.0F };
		std::size_t notifications{ 0 };
		std::size_t consoleLines{ 0 };
		std::size_t sounds{ 0 };
		std::size_t casts{ 0 };
		std::size_t invocations{ 0 };

		friend bool operator==(const Outputs&, const Outputs&) = default;
	};
	[[nodiscard]] Outputs Observe(const RE::Projectile* projectile, const RE::Projectile::ImpactData* impact,
		const RE::ActiveEffect* effect);
	std::ostream& operator<<(std::ostream& out, const Outputs& o);
}
