// Game builds whose hook sites differ from what the plug-in's table says, played as a player
// meets them: the default scenario, its report, and the plug-in's log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimCommands.h"
#include "sim/Runtimes.h"

namespace
{
	using namespace scenario_test;

	bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

	// On a runtime whose offsets nobody has confirmed, a build whose sites moved inside their
	// functions plays exactly as the plain build, and the log says where each site was found.
	TEST(SiteLayouts, MovedSitesAreFoundOnUnconfirmedRuntimesWithTheSameReport)
	{
		const auto plain = Sim({ "run", "--runtime", "1.7.99.0" });
		ASSERT_EQ(plain.exitCode, 0) << plain.Describe();
		support::Sandbox sandbox;
		const auto moved = Sim(sandbox, { "run", "--runtime", "1.7.99.0", "--site-layout", "moved" });
		ASSERT_EQ(moved.exitCode, 0) << moved.Describe();
		EXPECT_EQ(moved.out, plain.out);
		ASSERT_TRUE(moved.log) << moved.Describe();
		for (const char* line : { "the damage site of runtime 1.7.99.0 is at id 44014 + 1593 (table: 1581)",
				 "the impact-data site of runtime 1.7.99.0 is at id 37690 + 950 (table: 943)",
				 "the projectile-impact site of runtime 1.7.99.0 is at id 44204 + 1000 (table: 980)",
				 "the hit-data site of runtime 1.7.99.0 is at id 36991 + 2630 (table: 2621)" })
			EXPECT_TRUE(Contains(*moved.log, "[info] " + std::string{ line })) << line << '\n' << *moved.log;
	}

	// Two places that pass a site's test, or a site whose first byte is right and the rest not:
	// the loader builds each such game, on each runtime once (the plug-in's tests try every pair),
	// the load is refused and the game is not played.
	TEST(SiteLayouts, AmbiguousSitesAndWrongBytesAreRefused)
	{
		const std::vector<std::string> builds[] = { { "--site-layout", "ambiguous" }, { "--site-bytes", "damage" },
			{ "--site-bytes", "impact-data" }, { "--site-bytes", "projectile-impact" }, { "--site-bytes", "hit-data" } };
		for (std::size_t i = 0; i < sim::kRuntimes.size(); ++i) {
			const auto runtime = sim::kRuntimes[i].Joined('.');
			const auto& build = builds[i % std::size(builds)];
			SCOPED_TRACE(runtime + " " + build[0] + " " + build[1]);
			support::Sandbox sandbox;
			std::vector<std::string> args{ "run", "--runtime", runtime };
			args.insert(args.end(), build.begin(), build.end());
			const auto result = Sim(sandbox, args);
			EXPECT_EQ(result.exitCode, 3) << result.Describe();
			EXPECT_TRUE(Contains(result.err, "its load answered false (its log: ")) << result.Describe();
			EXPECT_TRUE(Contains(result.err, "Its log says:\n  [critical] Opcode at injection site not matched.")) << result.Describe();
			EXPECT_TRUE(result.out.empty()) << result.Describe();
			ASSERT_TRUE(result.log) << result.Describe();
			EXPECT_TRUE(Contains(*result.log, "[critical] Opcode at injection site not matched. Aborting...")) << *result.log;
			EXPECT_TRUE(Contains(*result.log, "does not hold the expected bytes on runtime " + runtime)) << *result.log;
			EXPECT_FALSE(Contains(*result.log, "Tarsivel loaded.")) << *result.log;
		}
	}

	// The refused load's reason is on standard error: without --game-dir the run's folder, and the
	// log in it, is removed when the command ends, so a log's path would name nothing.
	TEST(SiteLayouts, ARefusalInATemporaryFolderShowsItsLogsReason)
	{
		const auto result = Sim({ "run", "--runtime", "1.7.99.0", "--site-layout", "ambiguous" });
		EXPECT_EQ(result.exitCode, 3) << result.Describe();
		EXPECT_TRUE(Contains(result.err, "Its log says:\n  [critical] Opcode at injection site not matched. Aborting...\n"))
			<< result.Describe();
		EXPECT_TRUE(Contains(result.err, "[critical] The damage site (id 44014 + 1581) does not hold the expected bytes"))
			<< result.Describe();
		EXPECT_FALSE(Contains(result.err, "Tarsivel.log")) << result.Describe();
	}

	// Another plug-in hooked a call site first: ours chains behind it, and the game plays as ever.
	TEST(SiteLayouts, ACallHookedByAnotherPluginStillPlaysTheSameReport)
	{
		const auto plain = Sim({ "run", "--runtime", "1.6.1170.0" });
		ASSERT_EQ(plain.exitCode, 0) << plain.Describe();
		for (const char* site : { "impact-data", "hit-data" }) {
			SCOPED_TRACE(site);
			const auto chained = Sim({ "run", "--runtime", "1.6.1170.0", "--chained", site });
			ASSERT_EQ(chained.exitCode, 0) << chained.Describe();
			EXPECT_EQ(chained.out, plain.out);
		}
	}
}
