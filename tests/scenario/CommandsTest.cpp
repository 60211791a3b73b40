// tarsivel-sim's commands for mod authors as a newcomer meets them: checking an INI, a bad
// scenario, an INI edited between two runs, the percent rolls and their seed, the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "SimCommands.h"

namespace
{
	using namespace scenario_test;

	std::string ShippedIni() { return support::ReadFile(DataFile("Tarsivel.ini")); }

	// `text` with the first `from` after `anchor` replaced.
	std::string Edited(std::string text, const std::string& anchor, const std::string& from, const std::string& to)
	{
		const auto at = text.find(from, text.find(anchor));
		EXPECT_NE(at, std::string::npos) << from;
		return at == std::string::npos ? text : text.replace(at, from.size(), to);
	}

	std::vector<std::string> Lines(const std::string& text)
	{
		std::vector<std::string> lines;
		std::istringstream in{ text };
		for (std::string line; std::getline(in, line);)
			lines.push_back(line);
		return lines;
	}

	// The line of the first line holding `needle` from the line holding `anchor` on.
	std::size_t LineOf(const std::string& text, const std::string& needle, const std::string& anchor = "")
	{
		const auto lines = Lines(text);
		bool past = anchor.empty();
		for (std::size_t i = 0; i < lines.size(); ++i) {
			past = past || lines[i].find(anchor) != std::string::npos;
			if (past && lines[i].find(needle) != std::string::npos)
				return i + 1;
		}
		return 0;
	}

	TEST(CheckCommand, EveryMistakeOfTheFileIsListedWithItsLine)
	{
		support::TempDir dir;
		const auto ini = dir.path() / "mistakes.ini";
		support::WriteFile(ini,
			"[Version]\n"                      // 1
			"Major = 2\n"                      // 2
			"[Settings]\n"                     // 3
			"PlayerNodeInclude = NPC (Head\n"  // 4: an unclosed group
			"[Location10]\n"                   // 5
			"Regexp = NPC Head \\[Head\\]\n"   // 6
			"KeywordInclude = A:Foo:Bar\n"     // 7: two colons
			"Effect = 50%\n"                   // 8: a chance alone
			"[Location20]\n"                   // 9
			"Regexp = NPC Neck \\[Neck\\]\n"   // 10
			"ShooterKeywordExclude = W:Bow q:Arrow\n"  // 11: no such filter type
			"RaceInclude = [\n");              // 12: an unclosed bracket
		const auto result = Sim({ "check", ini.string() });
		EXPECT_EQ(result.exitCode, 1) << result.Describe();
		const auto name = ini.string();
		const std::vector<std::string> expected = {
			name + ":4: [Settings] PlayerNodeInclude: Regular expression error: NPC (Head is not vaild.",
			name + ":8: [Location10] Effect: Invalid effect format",
			name + ":7: [Location10] KeywordInclude: Invalid keyword format. Expecting 1 of ':' but found 2. (A:Foo:Bar)",
			name + ":12: [Location20] RaceInclude: Regular expression error: [ is not vaild.",
			name + ":11: [Location20] ShooterKeywordExclude: Unknown keyword type: q.",
		};
		const auto lines = Lines(result.out);
		for (const auto& line : expected)
			EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\nin\n" << result.out;
		EXPECT_NE(result.out.find("5 errors, 0 warnings; the game would stop at start-up at the first error."), std::string::npos)
			<< result.out;
	}

	TEST(CheckCommand, TheShippedIniHasNoErrors)
	{
		const auto result = Sim({ "check", DataFile("Tarsivel.ini") });
		EXPECT_EQ(result.exitCode, 0) << result.Describe();
		EXPECT_NE(result.out.find("0 errors, 0 warnings; 11 location rules, tried in this order: Location10, Location20"),
			std::string::npos)
			<< result.out;
	}

	// Patterns the game takes but may give up on at a hit are warnings with their line; the
	// file still has no errors, and patterns the automaton takes are never warned about.
	TEST(CheckCommand, PatternsThatMayGiveUpAreWarnedWithTheirLine)
	{
		support::TempDir dir;
		const auto ini = dir.path() / "slow.ini";
		support::WriteFile(ini,
			"[Version]\n"                                        // 1
			"Major = 2\n"                                        // 2
			"[Location10]\n"                                     // 3
			"Regexp = (N)\\1?(.*)*(.*)*Z\n"                      // 4: nested, with a back-reference
			"RaceInclude = Nord\n"                               // 5
			"RaceInclude = (?=Imp)(a*)*b\n"                      // 6: nested, with a look-ahead
			"[Location20]\n"                                     // 7
			"Regexp = (.*)*(.*)*\\]\n"                           // 8: nested, but the automaton's
			"ShooterEditorID = (a)\\1.*\n");                   // 9: a back-reference, not nested
		const auto result = Sim({ "check", ini.string() });
		EXPECT_EQ(result.exitCode, 6) << result.Describe();  // warnings alone
		std::vector<std::string> warned;
		for (const auto& line : Lines(result.out))
			if (line.find(": warning: ") != std::string::npos)
				warned.push_back(line.substr(0, line.find(" the pattern")));
		const std::vector<std::string> expected{
			ini.string() + ":4: warning: [Location10] Regexp:",
			ini.string() + ":6: warning: [Location10] RaceInclude:",
		};
		EXPECT_EQ(warned, expected) << result.out;
		EXPECT_NE(result.out.find("0 errors, 2 warnings; the game would start and read the file as the warnings say; 2 location "
								  "rules"),
			std::string::npos)
			<< result.out;
	}

#ifndef _WIN32
	// A copy of the tool with a data folder beside it plays that folder's default scenario with
	// that folder's INI, wherever the sources were. (On Windows the launcher also needs its
	// games beside it.)
	TEST(RunCommand, ADataFolderBesideTheProgramIsTheDefault)
	{
		support::TempDir dir;
		const auto program = dir.path() / "tarsivel-sim";
		std::filesystem::copy_file(support::SimPath(), program);
		std::filesystem::create_directories(dir.path() / "data" / "scenarios");
		std::filesystem::copy_file(DataFile("scenarios/default.json"), dir.path() / "data" / "scenarios" / "default.json");
		support::WriteFile(dir.path() / "data" / "Tarsivel.ini",
			"[Version]\nMajor = 2\n[Location7]\nRegexp = NPC Head \\[Head\\]\nMultiplier = 3\n");
		support::Sandbox sandbox;
		const auto result =
			support::RunProgram(sandbox, { program.string(), "run", "--plugin", support::PluginPath().string() });
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		EXPECT_NE(result.out.find("data/Tarsivel.ini, seed 1"), std::string::npos) << result.out;
		EXPECT_NE(result.out.find("NPC Head [Head]     Location7      10 -> 30 (x3)"), std::string::npos) << result.out;
	}
#endif

	TEST(CheckCommand, AnOldLayoutIsTheOnlyErrorTheGameReads)
	{
		support::TempDir dir;
		const auto ini = dir.path() / "old.ini";
		support::WriteFile(ini, "[Version]\nMajor = 1\n[Location10]\nEffect = 50%\n");
		const auto result = Sim({ "check", ini.string() });
		EXPECT_EQ(result.exitCode, 1);
		EXPECT_NE(result.out.find(ini.string() + ":2: [Version] Major: You are using an old version of the INI file."),
			std::string::npos)
			<< result.out;
		EXPECT_NE(result.out.find("1 error, 0 warnings;"), std::string::npos) << result.out;
	}

	TEST(RunCommand, ABadScenarioIsReportedWithItsLinesAndNothingRuns)
	{
		support::TempDir dir;
		const auto file = dir.path() / "bad.json";
		support::WriteFile(file,
			"{\n"
			"  \"actors\": { \"bandit\": { \"health\": \"full\" } },\n"                   // 2
			"  \"shots\": [\n"
			"    { \"shooter\": \"player\", \"target\": \"bandti\", \"node\": \"NPC Head [Head]\" },\n"  // 4
			"    { \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"Head\" }\n"  // 5
			"  ]\n"
			"}\n");
		const auto result = Sim({ "run", file.string() });
		EXPECT_EQ(result.exitCode, 4) << result.Describe();
		EXPECT_TRUE(result.out.empty()) << result.out;
		const auto name = file.string();
		EXPECT_NE(result.err.find(name + ":2: actors.bandit.health: expected a number"), std::string::npos) << result.err;
		EXPECT_NE(result.err.find(name + ":4: shots[0].target: no actor \"bandti\""), std::string::npos) << result.err;
		EXPECT_NE(result.err.find(name + ":5: shots[1].node: \"bandit\" has no node \"Head\""), std::string::npos) << result.err;
		EXPECT_NE(result.err.find("3 mistakes in the scenario; nothing was run."), std::string::npos) << result.err;
		// Not even the game started: the plug-in wrote no log.
		EXPECT_FALSE(result.log);
	}

	TEST(RunCommand, ASyntaxErrorNamesItsLineAndColumn)
	{
		support::TempDir dir;
		const auto file = dir.path() / "syntax.json";
		support::WriteFile(file, "{\n  \"shots\": [\n    { \"target\": \"player\" \"node\": \"x\" }\n  ]\n}\n");
		const auto result = Sim({ "run", file.string() });
		EXPECT_EQ(result.exitCode, 4);
		// Column 31 is where the unexpected token, "node", ends.
		EXPECT_NE(result.err.find(file.string() + ":3:31: syntax error while parsing object - unexpected string literal"),
			std::string::npos)
			<< result.err;
	}

	TEST(RunCommand, AnIniWithErrorsStopsTheRunBeforeTheGame)
	{
		support::TempDir dir;
		const auto ini = dir.path() / "broken.ini";
		support::WriteFile(ini, Edited(ShippedIni(), "[Location50]", "Effect = 50% SomeSpellEditorID", "Effect = 50%"));
		const auto result = Sim({ "run", DataFile("scenarios/default.json"), "--ini", ini.string() });
		EXPECT_EQ(result.exitCode, 1) << result.Describe();
		EXPECT_TRUE(result.out.empty());
		const auto line = LineOf(support::ReadFile(ini), "Effect = 50%", "[Location50]");
		EXPECT_NE(result.err.find(fmt::format(":{}: [Location50] Effect: Invalid effect format", line)), std::string::npos)
			<< result.err;
	}

	// The newcomer's loop of the README: run, change a rule, run again, see the change.
	TEST(RunCommand, AnEditedIniChangesTheReport)
	{
		const auto before = RunJson(DataFile("scenarios/default.json"));
		ASSERT_EQ(before.child.exitCode, 0) << before.child.Describe();
		EXPECT_NEAR(ShotNamed(before.report, "bare head")["damage"]["multiplier"].get<double>(), 2.5, 1e-6);

		support::TempDir dir;
		const auto ini = dir.path() / "Tarsivel.ini";
		support::WriteFile(ini, Edited(Edited(ShippedIni(), "[Location30]", "Multiplier = 2.5", "Multiplier = 4.0"),
									"[Location30]", "Message = Headshot!", "Message = Right between the eyes!"));
		const auto after = RunJson(DataFile("scenarios/default.json"), { "--ini", ini.string() });
		ASSERT_EQ(after.child.exitCode, 0) << after.child.Describe();
		const auto& head = ShotNamed(after.report, "bare head");
		EXPECT_NEAR(head["damage"]["multiplier"].get<double>(), 4.0, 1e-6);
		// The rule's spell still follows its message: 40 of 100 health, capped factor 1, chance 100.
		EXPECT_EQ(Floating(head), (std::vector<std::string>{ "Right between the eyes!", "Daze" }));
		// Difficulty follows Multiplier when not given: (0.8484375 + 1) x 4.
		EXPECT_EQ(Hud(head).front(), "Shot difficulty: 7.4");
	}

	// The report reads the rule loop from the plug-in's debugger lines, which it writes only when
	// the game says a debugger is attached. Told that none is, the plug-in writes none, and its
	// rules still scale every arrow as before.
	TEST(RunCommand, WithNoDebuggerThePluginWritesNoLineAndItsRulesStillApply)
	{
		const auto traced = RunJson(DataFile("scenarios/default.json"));
		const auto quiet = RunJson(DataFile("scenarios/default.json"), { "--no-debugger" });
		ASSERT_EQ(traced.child.exitCode, 0) << traced.child.Describe();
		ASSERT_EQ(quiet.child.exitCode, 0) << quiet.child.Describe();
		ASSERT_EQ(quiet.report["shots"].size(), traced.report["shots"].size());
		std::size_t tracedRules = 0;
		for (std::size_t i = 0; i < traced.report["shots"].size(); ++i) {
			const auto& withLines = traced.report["shots"][i];
			const auto& without = quiet.report["shots"][i];
			SCOPED_TRACE(withLines["name"].get<std::string>());
			tracedRules += withLines["rules"].size();
			EXPECT_FALSE(without["handled"].get<bool>());
			EXPECT_TRUE(without["rules"].empty());
			EXPECT_TRUE(without["pending"].is_null());
			EXPECT_EQ(without["damage"], withLines["damage"]);
		}
		EXPECT_GT(tracedRules, 0u) << "with a debugger the report names the rules";
	}

	TEST(RunCommand, TheTableNamesEachRuleWithItsLineInTheIni)
	{
		const auto result = Sim({ "run" });  // the README's default scenario and INI
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		const auto line = LineOf(ShippedIni(), "[Location30]");
		EXPECT_NE(result.out.find("   rules        Location30 (INI line " + std::to_string(line) + ")"), std::string::npos)
			<< result.out;
		EXPECT_NE(result.out.find("   floating     \"Headshot!\" colour #FF8000 size 24"), std::string::npos) << result.out;
		EXPECT_NE(result.out.find("   arrow        bounces off (deflected)"), std::string::npos) << result.out;
		EXPECT_NE(result.out.find("   console      \"Enemy hits your 'NPC Neck [Neck]'\""), std::string::npos) << result.out;
	}

	// Location50 (the heart, SuccessChance 20) and Location60 (the torso, x1.0) both match the
	// upper chest; which applies is the percent roll's, so many arrows show both, each whole.
	TEST(RunCommand, TheSeedFixesThePercentRolls)
	{
		support::TempDir dir;
		std::string shots;
		for (int i = 0; i < 60; ++i)
			shots += std::string(i ? ",\n" : "") +
			         "    { \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"NPC Spine2 [Spn2]\", \"damage\": 10, "
			         "\"time\": 0.1, \"distance\": 150, \"velocity\": [0, 2000, 0], \"weapon\": \"Bow\" }";
		const auto file = dir.path() / "hearts.json";
		support::WriteFile(file, "{\n  \"ini\": \"" + DataFile("Tarsivel.ini") +
									 "\",\n  \"races\": { \"NordRace\": {} },\n  \"weapons\": { \"Bow\": { \"damage\": 10 } },\n"
									 "  \"actors\": { \"bandit\": { \"race\": \"NordRace\", \"position\": [0, 1000, 0], "
									 "\"health\": 100000 } },\n  \"shots\": [\n" + shots + "\n  ]\n}\n");

		const auto outcomes = [&](const std::string& seed) {
			const auto played = RunJson(file.string(), { "--seed", seed });
			EXPECT_EQ(played.child.exitCode, 0) << played.child.Describe();
			std::string sequence;
			for (const auto& shot : played.report["shots"]) {
				const auto rules = Strings(shot["rules"]);
				const double multiplier = shot["damage"]["multiplier"].get<double>();
				if (rules == std::vector<std::string>{ "Location50" }) {
					// The heart: x2.5, its message, Difficulty 2.5 on a trivial shot, (2.5 - 1) x 10.
					EXPECT_NEAR(multiplier, 2.5, 1e-6);
					EXPECT_EQ(Floating(shot), std::vector<std::string>{ "Heart shot!" });
					EXPECT_NEAR(Archery(shot), 15.0, 1e-4);
					// Its 50% effect names a spell this world does not have: never cast.
					EXPECT_TRUE(shot["casts"].empty());
					sequence += 'H';
				} else {
					EXPECT_EQ(rules, std::vector<std::string>{ "Location60" });
					EXPECT_NEAR(multiplier, 1.0, 1e-6);
					EXPECT_TRUE(shot["floatingTexts"].empty());
					sequence += '.';
				}
			}
			return sequence;
		};
		const auto seven = outcomes("7");
		EXPECT_EQ(outcomes("7"), seven);  // the same seed, the same rolls
		EXPECT_NE(seven.find('H'), std::string::npos) << seven;
		EXPECT_NE(seven.find('.'), std::string::npos) << seven;
		EXPECT_NE(outcomes("8"), seven);
	}

	TEST(RunCommand, UsageMistakesAndHelp)
	{
		const auto help = Sim({ "run", "--help" });
		EXPECT_EQ(help.exitCode, 0);
		EXPECT_NE(help.out.find("Usage: tarsivel-sim run [SCENARIO]"), std::string::npos) << help.out;
		const auto seed = Sim({ "run", "--seed", "many" });
		EXPECT_EQ(seed.exitCode, 2);
		EXPECT_NE(seed.err.find("bad seed: many"), std::string::npos) << seed.err;
		const auto missing = Sim({ "check", "/nonexistent/Tarsivel.ini" });
		EXPECT_EQ(missing.exitCode, 4);
		EXPECT_NE(missing.err.find("/nonexistent/Tarsivel.ini does not exist"), std::string::npos) << missing.err;
		// The loader itself still runs as before.
		const auto loader = Sim({ "--help" });
		EXPECT_EQ(loader.exitCode, 0);
		EXPECT_NE(loader.out.find("--runtime VERSION"), std::string::npos);
	}

	TEST(NodesCommand, ListsTheHumanoidsNodesWithTheirHitboxes)
	{
		const auto result = Sim({ "nodes" });
		EXPECT_EQ(result.exitCode, 0);
		EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(NPC Head \[Head\] +0 +1 +118  hitbox)"))) << result.out;
		EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\n +SHIELD +-26 +6 +82\n)"))) << result.out;
	}
}
