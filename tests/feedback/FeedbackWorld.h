#pragma once
// A small world for the feedback tests: the booted-game fixture with the floating text
// prepared, and read-back helpers that keep each case short.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FloatingText.h"
#include "PendingHits.h"
#include "Settings.h"
#include "sim/Feedback.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"
#include "sim/World.h"
#include "support/GameTest.h"

namespace feedback
{
	// A rule that applies at nodes matching `regexp`, with nothing else to it.
	[[nodiscard]] Settings::LocationRule Rule(std::string_view regexp);

	class World : public support::GameTest
	{
	protected:
		[[nodiscard]] support::GameSetup Needs() const override
		{
			support::GameSetup setup;
			setup.floatingText = true;
			return setup;
		}

		// An NPC with the humanoid skeleton.
		[[nodiscard]] RE::Actor* PlaceNpc(RE::NiPoint3 position = { 0.0F, 500.0F, 0.0F },
			const std::string& name = "Bandit");
		// The player, set up with a skeleton.
		RE::PlayerCharacter* ThePlayer(RE::NiPoint3 position = { 0.0F, 0.0F, 0.0F });

		// The struck projectile of `shot`, before the game processes its hit.
		[[nodiscard]] RE::Projectile* Strike(const sim::Shot& shot);

		void OpenWidget() { (void)sim::OpenMenu(sim::kWidgetMenu); }
		void CloseWidget() { sim::CloseMenu(sim::kWidgetMenu); }
	};

	// Forms built field by field, for the cases the world's short forms do not cover.
	[[nodiscard]] RE::TESObjectWEAP* MakeBow(const std::string& editorID, std::uint16_t attackDamage);
	[[nodiscard]] RE::TESAmmo* MakeArrow(const std::string& editorID);
	[[nodiscard]] RE::EffectSetting* MakeEffect(const std::string& editorID,
		RE::EffectSetting::Archetype archetype = RE::EffectSetting::Archetype::kValueModifier);
	[[nodiscard]] RE::MagicItem* MakeMagic(RE::FormType type, const std::string& editorID, const std::string& name,
		const std::vector<RE::EffectSetting*>& effects);
	// A perk whose one condition is `function` with `param1`, run on the subject.
	[[nodiscard]] RE::BGSPerk* MakePerk(const std::string& editorID, std::uint16_t function, void* param1 = nullptr);

	// The one widget invoke so far (fails the test when there is not exactly one).
	[[nodiscard]] std::vector<sim::Value> OnlyInvokeArgs();
	// Texts, sizes and colours of the one invoke's arrays.
	[[nodiscard]] std::vector<std::string> InvokedTexts();
	[[nodiscard]] std::vector<double> InvokedNumbers(std::size_t arg);

	// The HUD texts so far, in order.
	[[nodiscard]] std::vector<std::string> HudTexts();

	// `count` draws of rand() % 100 from `seed`, then the generator reseeded so the
	// code under test meets the same draws.
	[[nodiscard]] std::vector<int> ReplayDraws(unsigned seed, std::size_t count);
}
