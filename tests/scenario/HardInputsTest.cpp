// Inputs that used to crash, hang or mislead tarsivel-sim, each with the outcome it now has,
// grouped by what they broke. Every case runs as a mod author runs it, in a child process.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SimCommands.h"

namespace
{
	namespace fs = std::filesystem;
	using namespace scenario_test;

	// The files a case needs, made in a folder of its own.
	struct Files
	{
		support::TempDir dir;
		fs::path Folder() const
		{
			fs::create_directories(dir.path() / "folder");
			return dir.path() / "folder";
		}
		fs::path Pipe() const
		{
			const auto pipe = dir.path() / "pipe";
			EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
			return pipe;
		}
		fs::path File(const std::string& name, const std::string& bytes) const
		{
			support::WriteFile(dir.path() / name, bytes);
			return dir.path() / name;
		}
	};

	struct Case
	{
		const char* name;
		std::function<std::vector<std::string>(const Files&)> args;
		int exitCode;
		bool toOut;             // the text is on stdout, else on stderr
		std::string expected;   // a part of it
	};

	const std::string kScenario = DataFile("scenarios/default.json");

	// A rule for every node, whose message is not UTF-8.
	const std::string kByteMessageIni = "[Version]\nMajor = 2\n[Location1]\nRegexp = .*\nMessage = \xff\n";

	TEST(HardInputs, EachHasItsDefinedOutcome)
	{
		const Case cases[] = {
			// A path that is not a readable plain file: said in words, and a pipe is never opened.
			{ "check a folder", [](const Files& f) { return std::vector<std::string>{ "check", f.Folder().string() }; },
				4, false, "folder is a folder" },
			{ "check a pipe", [](const Files& f) { return std::vector<std::string>{ "check", f.Pipe().string() }; },
				4, false, "pipe is not a plain file" },
			{ "run a folder", [](const Files& f) { return std::vector<std::string>{ "run", f.Folder().string() }; },
				4, false, "folder: is a folder" },
			{ "run a pipe", [](const Files& f) { return std::vector<std::string>{ "run", f.Pipe().string() }; },
				4, false, "pipe: is not a plain file" },
			{ "run with the INI a folder",
				[](const Files& f) { return std::vector<std::string>{ "run", kScenario, "--ini", f.Folder().string() }; },
				4, false, "folder is a folder" },
			{ "draw with the INI a pipe",
				[](const Files& f) { return std::vector<std::string>{ "draw", "--ini", f.Pipe().string() }; },
				4, false, "pipe is not a plain file" },
			{ "the loader's --ini a folder",
				[](const Files& f) { return std::vector<std::string>{ "--ini", f.Folder().string() }; },
				3, false, "folder: it is a folder" },
			// A Documents folder the plug-in cannot make its log in (as root, a file where its folder
			// would go): the plug-in refuses to load, and the tool says why instead of "see its log".
			{ "run with a log folder that cannot be written",
				[](const Files& f) {
					const auto documents = f.Folder();
					support::WriteFile(documents / "My Games", "");
					return std::vector<std::string>{ "run", kScenario, "--documents", documents.string() };
				},
				3, false, (fs::path("folder") / "My Games" / "Skyrim Special Edition" / "SKSE").string() + " is not writable" },
			// Bytes that the INI reader stops at, or that JSON cannot carry.
			{ "check an INI with a NUL byte",
				[](const Files& f) {
					return std::vector<std::string>{ "check",
						f.File("nul.ini", std::string("[Version]\nMajor = 2\n[Location1]\nRegexp = A\n\0[Location2]\n", 56))
							.string() };
				},
				1, true, "nul.ini:5: a NUL byte: the game reads the file only up to here" },
			{ "run --json with a message that is not UTF-8",
				[](const Files& f) {
					return std::vector<std::string>{ "run", kScenario, "--json", "--ini", f.File("byte.ini", kByteMessageIni).string() };
				},
				0, true, "\"text\": \"\xEF\xBF\xBD\"" },
			// Multipliers that took damage past a float: refused in check, held at the largest float in play.
			{ "check a multiplier beyond a float",
				[](const Files& f) {
					return std::vector<std::string>{ "check",
						f.File("inf.ini", "[Version]\nMajor = 2\n[Location1]\nRegexp = .*\nMultiplier = 1e39\n").string() };
				},
				1, true, "inf.ini:5: [Location1] Multiplier: The multiplier 1e39 is beyond the largest float (3.4028235e+38)" },
			{ "run a multiplier whose product passes a float",
				[](const Files& f) {
					return std::vector<std::string>{ "run", kScenario, "--ini",
						f.File("big.ini", "[Version]\nMajor = 2\n[Location1]\nRegexp = .*\nMultiplier = 1e38\n").string() };
				},
				0, true, "damage       10 -> 3.403e+38 (x3.403e+37); bandit's health 100 -> -3.403e+38" },
			// Far points whose flight a float's squares overflowed: worked out in double.
			{ "run a shot at a point 1e38 away",
				[](const Files& f) {
					return std::vector<std::string>{ "run",
						f.File("far.json", "{ \"actors\": { \"bandit\": { \"position\": [0, 1000, 0] } },\n"
										   "  \"shots\": [ { \"shooter\": \"player\", \"target\": \"bandit\", "
										   "\"point\": [1e38, 1e38, 1e38] } ] }\n")
							.string() };
				},
				0, true, "flight       5.774e+34 s over 1.732e+38 units at 3000 units/s" },
			// Scenario shapes whose memory grew with depth times length.
			{ "a scenario nested 100 000 deep",
				[](const Files& f) {
					return std::vector<std::string>{ "run",
						f.File("deep.json", "{\n  \"shots\": " + std::string(100000, '[') + std::string(100000, ']') + "}").string() };
				},
				4, false, "deep.json:2:75: the values are nested more than 64 deep" },
			{ "mistakes by the thousand under one long key",
				[](const Files& f) {
					std::string list;
					for (int i = 0; i < 20000; ++i)
						list += i == 0 ? "1" : ",1";
					return std::vector<std::string>{ "run",
						f.File("many.json", "{\"actors\": {\"" + std::string(20000, 'k') + "\": {\"armor\": [" + list + "]}}}")
							.string() };
				},
				4, false, "more mistakes, not listed" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			Files files;
			const auto result = Sim(c.args(files));
			EXPECT_EQ(result.exitCode, c.exitCode) << result.Describe();
			const auto& text = c.toOut ? result.out : result.err;
			EXPECT_NE(text.find(c.expected), std::string::npos) << result.Describe();
		}
	}

	// The report is valid JSON whatever bytes the INI's texts hold.
	TEST(HardInputs, JsonWithBytesThatAreNotUtf8StillParses)
	{
		Files files;
		const auto played = RunJson(kScenario, { "--ini", files.File("byte.ini", kByteMessageIni).string() });
		ASSERT_EQ(played.child.exitCode, 0) << played.child.Describe();
		ASSERT_TRUE(played.report.is_object()) << played.child.out.substr(0, 400);
		const auto floating = Floating(ShotNamed(played.report, "bare head"));
		ASSERT_FALSE(floating.empty());
		EXPECT_EQ(floating.front(), "\xEF\xBF\xBD");
	}

	// A fatal report ends the process at once; what the loader had written must be out already.
	TEST(HardInputs, TheLoadersOutputSurvivesAFatalReport)
	{
		support::Sandbox sandbox;
		sandbox.ini = "[Version]\nMajor = 1\n";
		const auto result = support::RunSim(sandbox);
		EXPECT_EQ(result.exitCode, 1) << result.Describe();
		// The loader's last line before it called the plug-in's load (the query on 1.5.97, the
		// version record on later runtimes).
		EXPECT_NE(result.out.find(" accepted Tarsivel version "), std::string::npos) << result.Describe();
	}
}
