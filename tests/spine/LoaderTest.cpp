// The loader's own surface: its command line and what it exports to plug-ins.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "SKSE/WinAPI.h"
#include "host/Options.h"
#include "sim/Game.h"
#include "support/Child.h"

namespace
{
	struct VersionCase
	{
		const char* text;
		std::optional<REL::GameVersion> expected;
	};

	TEST(LoaderOptions, RuntimeVersionsHaveFourPartsThatFitThePackedForm)
	{
		const VersionCase cases[] = {
			{ "1.6.1170.0", REL::GameVersion{ 1, 6, 1170, 0 } },
			{ "1.5.97.0", REL::GameVersion{ 1, 5, 97, 0 } },
			{ "255.255.4095.15", REL::GameVersion{ 255, 255, 4095, 15 } },
			{ "1.6.1170", std::nullopt },
			{ "1.6.1170.0.0", std::nullopt },
			{ "1.6.x.0", std::nullopt },
			{ "1..97.0", std::nullopt },
			{ "1.5.4096.0", std::nullopt },  // build is packed into 12 bits
			{ "256.0.0.0", std::nullopt },
			{ "", std::nullopt },
		};
		for (const auto& c : cases)
			EXPECT_EQ(host::ParseVersion(c.text), c.expected) << c.text;
	}

	TEST(LoaderOptions, OptionsAreParsedAndMistakesReported)
	{
		const auto parsed = host::ParseOptions({ "--runtime", "1.5.97.0", "--editor", "--message", "3", "--message", "8",
			"--ini", "a.ini", "--branch-pool", "0" });
		ASSERT_TRUE(parsed.options) << parsed.error;
		EXPECT_EQ(parsed.options->runtime, (REL::GameVersion{ 1, 5, 97, 0 }));
		EXPECT_TRUE(parsed.options->editor);
		EXPECT_EQ(parsed.options->messages, (std::vector<std::uint32_t>{ 3, 8 }));
		EXPECT_EQ(parsed.options->ini, std::filesystem::path{ "a.ini" });
		EXPECT_EQ(parsed.options->branchPoolSize, 0u);

		for (const auto& bad : std::vector<std::vector<std::string>>{ { "--runtime" }, { "--runtime", "1.5" },
				 { "--message", "eight" }, { "--frobnicate" } }) {
			const auto result = host::ParseOptions(bad);
			EXPECT_FALSE(result.options) << bad.front();
			EXPECT_FALSE(result.error.empty());
		}
	}

	TEST(LoaderProgram, HelpAndUsageErrors)
	{
		support::Sandbox sandbox;
		const auto help = support::RunProgram(sandbox, { support::SimPath().string(), "--help" });
		EXPECT_EQ(help.exitCode, 0);
		EXPECT_NE(help.out.find("--runtime"), std::string::npos) << help.out;
		const auto bad = support::RunProgram(sandbox, { support::SimPath().string(), "--frobnicate" });
		EXPECT_EQ(bad.exitCode, 2);
		EXPECT_NE(bad.err.find("unknown option: --frobnicate"), std::string::npos) << bad.err;
		const auto missing = support::RunSim(sandbox, { "--plugin", "/nonexistent/Tarsivel.so" });
		EXPECT_EQ(missing.exitCode, 3);
		EXPECT_NE(missing.err.find("cannot load /nonexistent/Tarsivel.so"), std::string::npos) << missing.err;
	}

	TEST(LoaderProgram, TheIniIsInstalledWhereThePluginReadsIt)
	{
		support::Sandbox sandbox;
		sandbox.ini = "[Version]\nMajor=2\n; from the test\n";
		// Refused at query, so nothing but the loader touches the game folder.
		const auto result = support::RunSim(sandbox, { "--editor" });
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		EXPECT_EQ(support::ReadFile(sandbox.GameDir() / "Data" / "SKSE" / "Plugins" / "Tarsivel.ini"), *sandbox.ini);
	}

	TEST(PluginLibrary, ExportsExactlyTheTwoEntryPoints)
	{
		support::Sandbox sandbox;
		const auto result = support::RunProgram(sandbox, { TARSIVEL_NM, "-D", "--defined-only", support::PluginPath().string() });
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		std::set<std::string> symbols;
		std::istringstream lines{ result.out };
		for (std::string line; std::getline(lines, line);) {
			std::istringstream fields{ line };
			std::string address, type, name;
			if (fields >> address >> type >> name)
				symbols.insert(name);
		}
		EXPECT_EQ(symbols, (std::set<std::string>{ "SKSEPlugin_Load", "SKSEPlugin_Query" })) << result.out;
	}
}

namespace
{
	TEST(LoaderServices, ThePerformanceCounterIsTheGamesClock)
	{
		// In a child: the game is process-wide, and so is the plug-in side's resolved counter.
		const auto result = support::RunForked([] {
			sim::GameOptions options;
			options.moduleName = "ClockTest.exe";
			auto& game = sim::Game::Boot(options);
			if (SKSE::WinAPI::QueryPerformanceFrequency() != game.ClockFrequency())
				std::_Exit(10);
			const auto before = SKSE::WinAPI::QueryPerformanceCounter();
			if (before != game.Clock())
				std::_Exit(11);
			game.AdvanceClock(12345);
			if (SKSE::WinAPI::QueryPerformanceCounter() != before + 12345)
				std::_Exit(12);
		});
		EXPECT_EQ(result.exitCode, 0) << result.Describe();
	}
}
