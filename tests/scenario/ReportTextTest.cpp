// The reports of the shipped scenarios, word for word, as tests/scenario/reports holds them. The
// Linux and the Windows suites both compare against these files, so the two games report alike;
// runtime by runtime, so every runtime's game plays the arrows alike. A report names its files
// from the sandbox, so the source folder is taken off (and the program's, whose data folder
// the Windows tool takes its defaults from), and Windows' line ends and separators are read as
// Linux's.
#include <gtest/gtest.h>

#include <string>

#include "SimCommands.h"
#include "sim/Runtimes.h"

namespace
{
	using namespace scenario_test;

	std::string Normalized(std::string text)
	{
		std::string out;
		out.reserve(text.size());
		for (std::size_t i = 0; i < text.size(); ++i) {
			if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
				continue;
			out += text[i] == '\\' ? '/' : text[i];
		}
		// The program's folder first: it may lie inside the source folder.
		for (auto folder : { support::SimPath().parent_path().string(), std::string{ TARSIVEL_SOURCE_DIR } }) {
			for (auto& c : folder)
				c = c == '\\' ? '/' : c;
			folder += '/';
			for (auto at = out.find(folder); at != std::string::npos; at = out.find(folder, at))
				out.erase(at, folder.size());
		}
		return out;
	}

	struct ReportCase
	{
		const char* scenario;
		std::vector<std::string> runtimes;
	};

	std::vector<std::string> EveryRuntime()
	{
		std::vector<std::string> runtimes;
		for (const auto& runtime : sim::kRuntimes)
			runtimes.push_back(std::to_string(runtime.major) + "." + std::to_string(runtime.minor) + "." +
			                   std::to_string(runtime.build) + "." + std::to_string(runtime.sub));
		return runtimes;
	}

	TEST(ShippedReports, EachScenarioReportsAsStoredOnEachRuntime)
	{
		const std::vector<std::string> eras{ "1.5.97.0", "1.6.1170.0", "1.7.99.0" };
		const ReportCase cases[] = {
			// The tour of every kind of shot, on every runtime the game can be.
			{ "default", EveryRuntime() },
			{ "effects", eras },
			{ "features", eras },
			{ "flying", eras },
			{ "npc-shoots-player", eras },
			{ "player-shoots-npc", eras },
			{ "shield-and-helmet", eras },
			{ "trap", eras },
			// Waits between volleys: the pending hits expire by the game's clock, which the plug-in reads.
			{ "volleys-and-waits", EveryRuntime() },
		};
		for (const auto& c : cases) {
			const auto expected = support::ReadFile(std::string{ TARSIVEL_SOURCE_DIR } + "/tests/scenario/reports/" + c.scenario + ".txt");
			ASSERT_FALSE(expected.empty()) << c.scenario;
			for (const auto& runtime : c.runtimes) {
				SCOPED_TRACE(std::string{ c.scenario } + " on " + runtime);
				const auto played = Sim({ "run", DataFile(std::string{ "scenarios/" } + c.scenario + ".json"), "--runtime", runtime });
				ASSERT_EQ(played.exitCode, 0) << played.Describe();
				EXPECT_EQ(Normalized(played.out), expected);
			}
		}
	}

	// The picture's means come from 200 arrows at each location, so they show the plug-in's
	// percent rolls: the same generator and seed roll the same numbers on every system.
	TEST(ShippedReports, ThePicturesRollsAreTheStoredOnes)
	{
		const auto expected = support::ReadFile(std::string{ TARSIVEL_SOURCE_DIR } + "/tests/scenario/reports/draw.txt");
		ASSERT_NE(expected.find("varies with the percent rolls"), std::string::npos) << expected;
		for (const char* runtime : { "1.5.97.0", "1.6.1170.0", "1.7.99.0" }) {
			SCOPED_TRACE(runtime);
			const auto drawn = Sim({ "draw", "--runtime", runtime });
			ASSERT_EQ(drawn.exitCode, 0) << drawn.Describe();
			// Patterns in it hold backslashes, which Windows' separators are read as.
			EXPECT_EQ(Normalized(drawn.out), Normalized(expected));
		}
	}
}
