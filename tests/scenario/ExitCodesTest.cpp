// tarsivel-sim's exit codes, one table for the plain game and every command, each row reached
// the way a user reaches it; and the command line around them: each command's --help,
// --version, an unknown command, the plain game without a Documents folder named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "SimCommands.h"
#include "host/ExitCodes.h"
#include "support/Assertions.h"

namespace
{
	using namespace scenario_test;

	// One row of the table. The run function takes the sandbox by reference, so a row can set it
	// up or write files in it before the child process starts. The loop at the end of the test
	// makes that sandbox, calls run and compares the result with exitCode and says.
	struct ExitCase
	{
		const char* name;
		// Called once, with a sandbox that no other row has used.
		std::function<support::ChildResult(support::Sandbox&)> run;
		int exitCode;
		const char* says;  // on stdout or stderr
	};

	// A mod author's command, or the plain game, in the sandbox.
	std::function<support::ChildResult(support::Sandbox&)> Command(std::vector<std::string> args)
	{
		// The arguments are captured by value because the returned function runs later, from the
		// loop over the table, when the parameter of Command is long gone.
		return [args](support::Sandbox& sandbox) {
			std::vector<std::string> argv{ support::SimPath().string() };
			argv.insert(argv.end(), args.begin(), args.end());
			// Only run and draw are given the plug-in's path, and it goes after the row's own
			// arguments: "run --seed many" becomes "run --seed many --plugin <path>". The empty()
			// test comes first because front() on an empty vector is undefined.
			if (!args.empty() && (args.front() == "run" || args.front() == "draw"))
				argv.insert(argv.end(), { "--plugin", support::PluginPath().string() });
			return support::RunProgram(sandbox, argv);
		};
	}
	// Unlike Command, this sets the sandbox's INI just before the run, so an INI that a With step
	// had put there would be overwritten. A row that needs another INI passes it as the second
	// argument.
	std::function<support::ChildResult(support::Sandbox&)> Game(std::vector<std::string> args, std::string ini = "[Version]\nMajor=2\n")
	{
		return [args, ini](support::Sandbox& sandbox) {
			sandbox.ini = ini;
			return support::RunSim(sandbox, args);
		};
	}
	// Runs prepare and then run on the same sandbox. The order matters: the settings in the
	// sandbox must be in place before the child is started.
	template <class F>
	std::function<support::ChildResult(support::Sandbox&)> With(F prepare, std::function<support::ChildResult(support::Sandbox&)> run)
	{
		return [prepare, run](support::Sandbox& sandbox) {
			prepare(sandbox);
			return run(sandbox);
		};
	}

	// Needs a live sandbox, which does not exist yet while the table is being built. Rows that use
	// it are therefore lambdas that build their command when they are called, not plain Command or
	// Game values.
	std::string WrittenIn(support::Sandbox& sandbox, const char* name, const std::string& text)
	{
		const auto path = sandbox.root.path() / name;
		support::WriteFile(path, text);
		return path.string();
	}

	TEST(ExitCodes, EveryRowOfTheTableIsReached)
	{
		// The two texts share their version, section and Regexp lines and differ in the last one.
		// As broken is expected to give 1 error and 0 warnings, the shared lines earn no warning,
		// and the single warning of the other text comes from its last line. The spelling
		// "Multipler" is thus part of the test: corrected, the row for warnings alone would lose
		// its cause.
		const std::string broken = "[Version]\nMajor = 2\n[Location1]\nRegexp = NPC Head \\[Head\\]\nEffect = 50%\n";
		const std::string warned = "[Version]\nMajor = 2\n[Location1]\nRegexp = NPC Head \\[Head\\]\nMultipler = 2\n";
#ifndef _WIN32
		const auto closed = [](support::Sandbox& s) { s.output = support::Sandbox::Output::kClosed; };
		const auto full = [](support::Sandbox& s) { s.output = support::Sandbox::Output::kFull; };
#endif
		// The lambdas in the table capture the locals above by reference, which holds because the
		// table is used only inside this test.
		const std::vector<ExitCase> cases{
			{ "the game loads the plug-in", Game({}), host::kExitOk, "[host] load: true" },
			{ "a clean INI checked", Command({ "check", DataFile("Tarsivel.ini") }), host::kExitOk, "0 errors, 0 warnings" },
			{ "a scenario played", Command({ "run", DataFile("scenarios/trap.json") }), host::kExitOk, "Scenario " },
			{ "an INI error ends the game", Game({}, broken), host::kExitIniErrors, "Invalid effect format" },
			{ "an INI error checked", [&](auto& s) { return Command({ "check", WrittenIn(s, "bad.ini", broken) })(s); },
				host::kExitIniErrors, "1 error, 0 warnings" },
			{ "an INI error stops a run", [&](auto& s) {
				 return Command({ "run", DataFile("scenarios/trap.json"), "--ini", WrittenIn(s, "bad.ini", broken) })(s);
			 }, host::kExitIniErrors, "nothing was run" },
			{ "an unknown command", Command({ "bogus" }), host::kExitUsage, "unknown command: bogus" },
			{ "an unknown option", Command({ "--frobnicate" }), host::kExitUsage, "unknown option: --frobnicate" },
			{ "a bad seed", Command({ "run", "--seed", "many" }), host::kExitUsage, "bad seed: many" },
			{ "too many arrows", Command({ "draw", "--arrows", "1000000" }), host::kExitUsage, "at most 10000 arrows" },
			{ "the editor is refused", Game({ "--editor" }), host::kExitSetup, "the plug-in refused to run" },
			{ "no address library: disabled", Game({ "--no-address-data" }), host::kExitSetup,
				"did not load the plug-in: disabled, address library needs to be updated" },
			{ "an address library it cannot read", [&](auto& s) {
				 // The file exists and holds 16 bytes of 'x', so this row is about content that
				 // cannot be read, not about a file that is not there.
				 return Game({ "--address-data", WrittenIn(s, "other.bin", std::string(16, 'x')) })(s);
			 }, host::kExitSetup, "the game could not start" },
			{ "no Documents folder", With([](auto& s) { s.withDocuments = false; }, Game({})), host::kExitSetup,
				"the game could not start" },
			{ "a hook site of other bytes", Game({ "--other-site", "damage" }), host::kExitSetup, "its load answered false" },
			{ "a run whose plug-in is disabled", Command({ "run", DataFile("scenarios/trap.json"), "--no-address-data" }),
				host::kExitSetup, "Nothing was played." },
			{ "a missing scenario", Command({ "run", "missing.json" }), host::kExitBadInput, "missing.json" },
			{ "a missing INI", Command({ "check", "missing.ini" }), host::kExitBadInput, "missing.ini does not exist" },
			{ "a missing address library file", Command({ "address-data", "nope.bin" }), host::kExitBadInput,
				"nope.bin does not exist" },
			{ "warnings alone", [&](auto& s) { return Command({ "check", WrittenIn(s, "warned.ini", warned) })(s); },
				host::kExitWarnings, "0 errors, 1 warning" },
#ifndef _WIN32
			// A report that was never written is no success.
			{ "nodes to a closed output", With(closed, Command({ "nodes" })), host::kExitBadInput,
				"cannot write to standard output: Bad file descriptor" },
			{ "check to a full output", With(full, Command({ "check", DataFile("Tarsivel.ini") })), host::kExitBadInput,
				"cannot write to standard output: No space left on device" },
			{ "run --json to a full output", With(full, Command({ "run", DataFile("scenarios/trap.json"), "--json" })),
				host::kExitBadInput, "cannot write to standard output" },
			{ "address-data to a closed output", [&](support::Sandbox& s) {
				 // The game writes its address library into its folder; then it is read.
				 (void)Game({})(s);
				 // Set only after the first run, so that the game still has a working output while
				 // it makes the file. Both runs share one sandbox, or the second would not find
				 // what the first wrote.
				 closed(s);
				 return Command({ "address-data", (s.GameDir() / "Data" / "SKSE" / "Plugins" / "versionlib-1-6-1170-0.bin").string() })(s);
			 }, host::kExitBadInput, "cannot write to standard output: Bad file descriptor" },
			{ "the game to a full output", With(full, Game({})), host::kExitSetup, "cannot write to standard output" },
#endif
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			// Made anew in each turn, so files, INI and output settings of one row cannot reach
			// the next.
			support::Sandbox sandbox;
			const auto result = c.run(sandbox);
			// EXPECT rather than ASSERT: a row that fails is reported under its trace name and the
			// rows after it still run.
			EXPECT_EQ(result.exitCode, c.exitCode) << result.Describe();
			// Both streams are joined before the search, so a row does not pin down which of them
			// carries the text.
			EXPECT_NE((result.out + result.err).find(c.says), std::string::npos) << result.Describe();
		}
	}

	TEST(CommandLine, EachCommandHasItsOwnHelpWithTheExitCodes)
	{
		for (const char* command : { "run", "check", "draw", "nodes", "address-data" }) {
			SCOPED_TRACE(command);
			const auto result = Sim({ command, "--help" });
			EXPECT_EQ(result.exitCode, 0);
			EXPECT_TRUE(result.out.starts_with(std::string("Usage: tarsivel-sim ") + command)) << result.out;
			// The help of one command must not show the usage of another. For draw, for example,
			// "tarsivel-sim run " must not be found; the space at the end makes the command a
			// whole word.
			for (const char* other : { "run", "check", "draw", "nodes", "address-data" }) {
				// One side is made a string_view so that the texts are compared; two plain char
				// pointers would be compared by address.
				if (std::string_view{ other } != command) {
					EXPECT_EQ(result.out.find(std::string("tarsivel-sim ") + other + " "), std::string::npos) << other;
				}
			}
			// The exit code text must appear word for word as one block, so the help of each
			// command has to change together with the constant.
			EXPECT_NE(result.out.find(std::string(host::kExitCodesText)), std::string::npos) << result.out;
		}
		// The plain game's help tells of everything.
		const auto all = Sim({ "--help" });
		EXPECT_EQ(all.exitCode, 0);
		for (const char* text : { "--runtime VERSION", "address-data FILE", "check INI", "draw [--ini FILE]", "--version" })
			EXPECT_NE(all.out.find(text), std::string::npos) << text;
	}

	// --version is the plug-in's own version, as its version record gives it to the loader.
	TEST(CommandLine, VersionIsThePluginsVersion)
	{
		const auto version = Sim({ "--version" });
		ASSERT_EQ(version.exitCode, 0);
		const auto game = support::RunSim({});
		const std::string accepted = "[host] version data: accepted Tarsivel version ";
		const auto at = game.out.find(accepted);
		ASSERT_NE(at, std::string::npos) << game.Describe();
		auto recorded = game.out.substr(at + accepted.size(), game.out.find('\n', at) - at - accepted.size());
		ASSERT_TRUE(recorded.ends_with(".0")) << recorded;
		recorded.resize(recorded.size() - 2);  // the record's fourth part
		EXPECT_EQ(version.out, "tarsivel-sim " + recorded + " (Tarsivel " + recorded + ")\n");
	}

#ifndef _WIN32
	// Without XDG_DOCUMENTS_DIR the plain game makes its own Documents folder in its game folder,
	// and never writes in the user's home.
	TEST(CommandLine, ThePlainGameRunsWithoutADocumentsFolderNamed)
	{
		support::Sandbox sandbox;
		const auto home = sandbox.root.path() / "home";
		std::filesystem::create_directories(home / "Documents");
		// The variable is set to empty and HOME points into the sandbox, so the real home of
		// whoever runs the test plays no part.
		sandbox.environment = { { "XDG_DOCUMENTS_DIR", "" }, { "HOME", home.string() } };
		sandbox.withDocuments = false;
		sandbox.namesDocuments = false;
		const auto result = support::RunSim(sandbox, {});
		EXPECT_EQ(result.exitCode, 0) << result.Describe();
		const auto documents = sandbox.GameDir() / "Documents";
		EXPECT_NE(result.out.find("[host] Documents in " + documents.string()), std::string::npos) << result.Describe();
		// Shows that the announced folder was really used: the plug-in's log lies below it.
		EXPECT_TRUE(std::filesystem::exists(documents / "My Games" / "Skyrim Special Edition" / "SKSE" / "Tarsivel.log"));
		EXPECT_TRUE(std::filesystem::is_empty(home / "Documents"));
	}
#else
	// Without --documents the plain game makes its own Documents folder in its game folder: the
	// user's own, which the shell names, holds the real game's log, and a run must not write over it.
	TEST(CommandLine, ThePlainGameLeavesTheUsersDocumentsAlone)
	{
		const char* profile = std::getenv("USERPROFILE");
		// Stops here when the variable is missing or empty, as a path cannot be built from a null
		// pointer.
		ASSERT_TRUE(profile && *profile);
		const auto usersLog = std::filesystem::path{ profile } / "Documents" / "My Games" / "Skyrim Special Edition" /
		                      "SKSE" / "Tarsivel.log";
		// A log that does not exist reads as an empty text, so the test also works for a user who
		// has none.
		const auto read = [&] { return std::filesystem::exists(usersLog) ? support::ReadFile(usersLog) : std::string{}; };
		// Must be read before the run, as it is the state the last check compares with.
		const auto before = read();
		support::Sandbox sandbox;
		sandbox.withDocuments = false;
		sandbox.namesDocuments = false;
		const auto result = support::RunSim(sandbox, {});
		EXPECT_EQ(result.exitCode, 0) << result.Describe();
		EXPECT_TRUE(std::filesystem::exists(
			sandbox.GameDir() / "Documents" / "My Games" / "Skyrim Special Edition" / "SKSE" / "Tarsivel.log"))
			<< result.Describe();
		EXPECT_EQ(read(), before) << usersLog.string();
	}
#endif
}
