// The INI we ship: it loads without error and holds what a mod author expects.
#include <gtest/gtest.h>

#include "Helpers.h"
#include <cstdlib>

#include "support/Assertions.h"
#include "support/Child.h"

namespace
{
	// Parses the INI that ships with the mod and checks the globals it fills: the option values, a
	// rule for each humanoid node, and rules that use conditions and effects. FindRule gives the
	// first rule that matches a node, or null, as a pointer into Settings::LocationRules, so it is
	// of use only until the next parse or reset. The last test goes through Settings::Load in a
	// child process instead of parsing the text directly.
	[[nodiscard]] const Settings::LocationRule* FindRule(std::string_view node)
	{
		for (const auto& r : Settings::LocationRules)
			if (r.Regexp.Matches(node))
				return &r;
		return nullptr;
	}

	class ShippedIni : public config_test::SettingsTest
	{
	};

	TEST_F(ShippedIni, ParsesWithoutErrorWithTheDefaultOptions)
	{
		config_test::ParseClean(support::ReadFile(TARSIVEL_SHIPPED_INI));
		// The figures are the options' own defaults: the shipped file may spell them out or leave
		// them out, but not set others.
		EXPECT_TRUE(Settings::Options.DebugNotification);
		EXPECT_EQ(Settings::Options.HitNotificationMode, 1);
		EXPECT_EQ(Settings::Options.EXPNotificationMode, 2);
		EXPECT_EQ(Settings::Options.HPFactor, 0.25F);
		EXPECT_EQ(Settings::Options.ShotDifficultyMax, 15.0F);
		EXPECT_EQ(Settings::Options.FloatingTextOffsetY, 0.04F);
		EXPECT_TRUE(Settings::Options.LocationExclude.Matches(""));
		EXPECT_TRUE(Settings::Options.PlayerNodeInclude.Matches("NPC Head [Head]"));
	}

	TEST_F(ShippedIni, CoversTheHumanoidSkeleton)
	{
		config_test::ParseClean(support::ReadFile(TARSIVEL_SHIPPED_INI));
		// The blank in [Lft ] and [Rft ] belongs to the node's name and must stay.
		for (const char* node : { "NPC Head [Head]", "NPC Neck [Neck]", "NPC Spine2 [Spn2]", "NPC Spine1 [Spn1]",
				 "NPC Spine [Spn0]", "NPC Pelvis [Pelv]", "NPC L UpperArm [LUar]", "NPC R UpperArm [RUar]",
				 "NPC L Forearm [LLar]", "NPC R Forearm [RLar]", "NPC L Hand [LHnd]", "NPC R Hand [RHnd]",
				 "NPC L Thigh [LThg]", "NPC R Thigh [RThg]", "NPC L Calf [LClf]", "NPC R Calf [RClf]",
				 "NPC L Foot [Lft ]", "NPC R Foot [Rft ]", "SHIELD" })
			EXPECT_NE(FindRule(node), nullptr) << node;
		const auto* shield = FindRule("SHIELD");
		ASSERT_NE(shield, nullptr);
		EXPECT_TRUE(shield->Deflect);
		const auto* head = FindRule("NPC Head [Head]");
		ASSERT_NE(head, nullptr);
		EXPECT_GT(head->Multiplier, 1.0F);
	}

	TEST_F(ShippedIni, ShowsConditionsAndEffects)
	{
		config_test::ParseClean(support::ReadFile(TARSIVEL_SHIPPED_INI));
		// Each flag stays true once some rule sets it, so the conditions may be spread over
		// different rules.
		bool helmet = false, race = false, bolts = false, arrows = false, effect = false;
		for (const auto& r : Settings::LocationRules) {
			for (const auto& line : r.target.KeywordInclude)
				for (const auto& f : line.filters)
					for (const auto& t : f.terms)
						helmet = helmet || (f.type == Settings::FilterType::Armor && t.text == "ArmorHelmet");
			race = race || !r.target.RaceInclude.empty() || !r.target.RaceExclude.empty();
			bolts = bolts || r.target.AmmoType == 2;
			arrows = arrows || r.target.AmmoType == 1;
			effect = effect || std::any_of(r.effects.begin(), r.effects.end(),
									   [](const Settings::LocationEffect& e) { return !e.name.empty() && e.chance > 0; });
		}
		EXPECT_TRUE(helmet);
		EXPECT_TRUE(race);
		EXPECT_TRUE(bolts);
		EXPECT_TRUE(arrows);
		EXPECT_TRUE(effect);
	}
}

namespace
{
	TEST(ShippedIniLoad, LoadsThroughTheGameSequence)
	{
		support::Sandbox sandbox;
		const auto text = support::ReadFile(TARSIVEL_SHIPPED_INI);
		const auto result = support::RunForked(sandbox, [&] {
			support::WriteFile(std::filesystem::path(Settings::kIniPath), text);
			Settings::Reset();
			Settings::Load();
			// The count is that of the shipped rules and changes with them. _Exit ends the child
			// at once, without running the exit handlers it inherited from the test process.
			std::_Exit(Settings::LocationRules.size() == 11 ? 0 : 5);
		});
		EXPECT_TRUE(support::ExitedCleanly(result)) << result.Describe();
	}
}
