// tarsivel-sim.exe as the Windows loader: it starts the game build of the runtime asked for, and
// says so when no build of a runtime exists.
#include <gtest/gtest.h>

#include <string>

#include "support/Child.h"

namespace
{
	bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

	// The plug-in's game is the process's own image: SKSE_RUNTIME, which names the module on
	// Linux, is not read by the DLL, so a name of no module changes nothing.
	TEST(Launcher, TheDllFindsTheGameWhateverSkseRuntimeNames)
	{
		for (const char* runtime : { "1.5.97.0", "1.7.99.0" }) {
			SCOPED_TRACE(runtime);
			support::Sandbox sandbox;
			sandbox.environment.emplace_back("SKSE_RUNTIME", "OtherGame.exe");
			const auto result = support::RunSim(sandbox, { "--runtime", runtime });
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
			EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
			EXPECT_TRUE(result.log && Contains(*result.log, "Tarsivel loaded.")) << result.Describe();
			EXPECT_TRUE(result.boxes.empty()) << result.Describe();
		}
	}

	TEST(Launcher, ARuntimeWithoutABuildIsNamedAndNothingRuns)
	{
		const struct
		{
			std::vector<std::string> args;
			int exitCode;
			const char* text;  // on stderr
		} cases[] = {
			{ { "--runtime", "1.2.3.4" }, 3, "no game build for runtime 1.2.3.4" },
			{ { "run", "--runtime", "1.7.1.0" }, 3, "no game build for runtime 1.7.1.0" },
			// Not a version at all: the game's own parser says so.
			{ { "--runtime", "1.5" }, 2, "bad runtime version: 1.5" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::PrintToString(c.args));
			support::Sandbox sandbox;
			const auto result = support::RunSim(sandbox, c.args);
			EXPECT_EQ(result.exitCode, c.exitCode) << result.Describe();
			EXPECT_TRUE(Contains(result.err, c.text)) << result.Describe();
			EXPECT_FALSE(Contains(result.out, "[host] game")) << result.Describe();
		}
	}
}
