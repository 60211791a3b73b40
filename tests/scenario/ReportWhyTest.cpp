// What the report says did not happen, and why: each effect of an applied rule cast, or not for
// its roll, a missing form, a form that is no spell or an effect without an editor ID; a target
// that died at 0 health and the arrows after; a plug-in the loader disabled.
#include <gtest/gtest.h>

#include <string>

#include "SimCommands.h"

namespace
{
	using namespace scenario_test;

	// Head: four effects of 100% and one below 0. Neck: a named effect and one whose
	// EffectChance has no EffectName.
	constexpr const char* kIni =
		"[Version]\nMajor = 2\n"
		"[Location10]\nRegexp = NPC Head \\[Head\\]\nMultiplier = 2.0\n"
		"Effect = 100% DazeSpell\nEffect = 100% FireScroll\nEffect = 100% NoSuchSpell\nEffect = 100% BanditArmor\n"
		"Effect = -5% RareSpell\n"
		"[Location20]\nRegexp = NPC Neck \\[Neck\\]\nEffectName = DazeSpell\nEffectChance = 100\nEffectChance = 50\n";

	std::string World(const std::string& shots)
	{
		return "{\n  \"ini\": \"rules.ini\",\n"
		       "  \"races\": { \"NordRace\": {} },\n"
		       "  \"armor\": { \"BanditArmor\": {} },\n"
		       "  \"magicEffects\": { \"Stagger\": {} },\n"
		       "  \"spells\": { \"DazeSpell\": { \"effects\": [ { \"effect\": \"Stagger\" } ] },\n"
		       "              \"RareSpell\": { \"effects\": [ { \"effect\": \"Stagger\" } ] },\n"
		       "              \"FireScroll\": { \"type\": \"scroll\", \"effects\": [ { \"effect\": \"Stagger\" } ] } },\n"
		       "  \"actors\": {\n"
		       "    \"bandit\": { \"race\": \"NordRace\", \"position\": [0, 1000, 0], \"health\": 100 },\n"
		       "    \"victim\": { \"race\": \"NordRace\", \"position\": [300, 1000, 0], \"health\": 15 }\n"
		       "  },\n"
		       "  \"shots\": [\n" + shots + "\n  ]\n}\n";
	}

	struct Played
	{
		support::TempDir dir;
		scenario_test::Played run;
	};

	void Play(Played& played, const std::string& shots)
	{
		support::WriteFile(played.dir.path() / "rules.ini", kIni);
		const auto file = played.dir.path() / "world.json";
		support::WriteFile(file, World(shots));
		played.run = RunJson(file.string());
		ASSERT_EQ(played.run.child.exitCode, 0) << played.run.child.Describe();
	}

	// Each effect of the applied rule, in the rule's order, with why it was not cast.
	TEST(ReportWhy, EachEffectIsCastOrSaysWhyNot)
	{
		Played played;
		Play(played,
			"    { \"name\": \"hard\", \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"NPC Head [Head]\", \"damage\": 30 },\n"
			"    { \"name\": \"neck\", \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"NPC Neck [Neck]\", \"damage\": 30 },\n"
			"    { \"name\": \"weak\", \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"NPC Head [Head]\", \"damage\": 2 }");
		const auto& report = played.run.report;
		struct Want
		{
			const char* shot;
			std::size_t index;
			const char* name;   // nullptr: none
			const char* reason; // nullptr: cast
			const char* form;
		};
		const Want wants[] = {
			{ "hard", 0, "DazeSpell", nullptr, nullptr },
			{ "hard", 1, "FireScroll", "not a spell", "a scroll" },
			{ "hard", 2, "NoSuchSpell", "no form", nullptr },
			{ "hard", 3, "BanditArmor", "not a spell", "armour" },
			{ "hard", 4, "RareSpell", "roll", nullptr },
			{ "neck", 0, "DazeSpell", nullptr, nullptr },
			{ "neck", 1, nullptr, "no editor ID", nullptr },
		};
		for (const auto& want : wants) {
			SCOPED_TRACE(std::string(want.shot) + " " + std::to_string(want.index));
			const auto& effects = ShotNamed(report, want.shot)["effects"];
			ASSERT_GT(effects.size(), want.index) << effects.dump(1);
			const auto& effect = effects[want.index];
			EXPECT_EQ(effect["name"], want.name ? Json(want.name) : Json());
			EXPECT_EQ(effect["cast"], want.reason == nullptr);
			EXPECT_EQ(effect["reason"], want.reason ? Json(want.reason) : Json());
			EXPECT_EQ(effect["form"], want.form ? Json(want.form) : Json());
		}
		EXPECT_EQ(ShotNamed(report, "hard")["effects"].size(), 5u);
		EXPECT_EQ(ShotNamed(report, "neck")["effects"].size(), 2u);
		// The spell cast is the one the report calls cast, and only it.
		const auto& casts = ShotNamed(report, "hard")["casts"];
		ASSERT_EQ(casts.size(), 1u) << casts.dump(1);
		EXPECT_EQ(casts[0]["spell"], "DazeSpell");
		// The unnamed effect is never rolled; a chance below 0 is rolled and always fails.
		EXPECT_TRUE(ShotNamed(report, "neck")["effects"][1]["roll"].is_null());
		const auto& rare = ShotNamed(report, "hard")["effects"][4];
		EXPECT_EQ(rare["scaledChance"], -5);
		EXPECT_GT(rare["roll"].get<int>(), -5);
		// The rule's x2 comes first: 4 damage against a base health of 100 is 0.04, 0.16 of
		// HPFactor's 0.25, so the chance of 100 is held at 16.
		for (const auto& effect : ShotNamed(report, "weak")["effects"]) {
			if (effect["name"] == "RareSpell")
				continue;
			EXPECT_EQ(effect["chance"], 100);
			EXPECT_EQ(effect["scaledChance"], 16) << effect.dump();
			const bool passed = effect["roll"].get<int>() <= 16;
			EXPECT_EQ(effect["reason"] == "roll", !passed) << effect.dump();
		}
	}

	TEST(ReportWhy, TheTableSaysWhyEachEffectWasNotCast)
	{
		support::TempDir dir;
		support::WriteFile(dir.path() / "rules.ini", kIni);
		const auto file = dir.path() / "world.json";
		support::WriteFile(file,
			World("    { \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"NPC Head [Head]\", \"damage\": 30 },\n"
				  "    { \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"NPC Neck [Neck]\", \"damage\": 30 }"));
		const auto result = Sim({ "run", file.string() });
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		for (const char* text : {
				 "   effects      DazeSpell of Location10: cast (the roll ",
				 "                FireScroll of Location10: not cast: it is a scroll, not a spell, enchantment or potion (the roll ",
				 "                NoSuchSpell of Location10: not cast: no form has this editor ID (the roll ",
				 "                RareSpell of Location10: not cast: the roll ",
				 "                an effect without an editor ID of Location20: never cast: an EffectChance without its "
				 "EffectName names nothing\n" })
			EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
	}

	// At 0 health the game marks an actor dead: the next arrow meets a corpse, which the plug-in
	// ignores, and the report says which hit killed it.
	TEST(ReportWhy, ATargetKilledByAHitIsDeadForTheNextArrow)
	{
		Played played;
		Play(played,
			"    { \"name\": \"kill\", \"shooter\": \"player\", \"target\": \"victim\", \"node\": \"NPC Head [Head]\", \"damage\": 10 },\n"
			"    { \"name\": \"after\", \"shooter\": \"player\", \"target\": \"victim\", \"node\": \"NPC Head [Head]\", \"damage\": 10 }");
		const auto& kill = ShotNamed(played.run.report, "kill");
		EXPECT_TRUE(kill["died"].get<bool>());
		EXPECT_DOUBLE_EQ(kill["health"]["after"].get<double>(), -5.0);  // 15 - 10 x2
		const auto& after = ShotNamed(played.run.report, "after");
		EXPECT_FALSE(after["handled"].get<bool>());
		EXPECT_EQ(after["ignored"], "the target is dead");
		EXPECT_TRUE(after["rules"].empty());
		EXPECT_FALSE(after["died"].get<bool>());

		support::WriteFile(played.dir.path() / "rules.ini", kIni);
		const auto text = Sim({ "run", (played.dir.path() / "world.json").string() });
		EXPECT_NE(text.out.find("victim's health 15 -> -5: victim dies"), std::string::npos) << text.out;
		EXPECT_NE(text.out.find("victim died at the hit of shot 1, and the plug-in ignores arrows that strike the dead"),
			std::string::npos)
			<< text.out;
	}

	// A plug-in the loader disabled plays nothing; the report says so, with the loader's own
	// line, and shows no log, least of all an earlier run's.
	TEST(ReportWhy, ADisabledPluginIsSaidSoAndNoEarlierLogIsShown)
	{
		support::TempDir documents;
		const auto log = documents.path() / "My Games" / "Skyrim Special Edition" / "SKSE" / "Tarsivel.log";
		std::filesystem::create_directories(log.parent_path());
		support::WriteFile(log, "main.cpp(1): [info] Tarsivel loaded.\n");
		const auto result = Sim({ "run", DataFile("scenarios/trap.json"), "--no-address-data", "--documents", documents.path().string() });
		EXPECT_EQ(result.exitCode, 3) << result.Describe();
		EXPECT_TRUE(result.out.empty()) << result.out;
		EXPECT_NE(result.err.find("the loader did not load the plug-in: disabled, address library needs to be updated"),
			std::string::npos)
			<< result.err;
		EXPECT_NE(result.err.find("Nothing was played."), std::string::npos) << result.err;
		EXPECT_EQ((result.out + result.err).find("Tarsivel loaded."), std::string::npos) << result.Describe();
	}
}
