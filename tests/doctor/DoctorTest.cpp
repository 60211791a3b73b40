// tarsivel-sim doctor over game folders that make-game wrote, as a player's could be: each row a
// folder with what is wrong in it, the check that fails first, the verdict and the exit status;
// and for every folder the game can play, the same answer from `run` on that very folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PeFixtures.h"
#include "sim/Runtimes.h"
#include "support/Child.h"

namespace
{
	namespace fs = std::filesystem;
	using Json = nlohmann::json;

	// Builds game folders with make-game, asks the doctor about them and holds its answer against
	// a run of the game on the same folder. Folder owns one sandbox and starts the programs in it;
	// a Row says what is prepared before make-game, what is changed after it, and which check,
	// verdict and exit status follow. The doctor's answer is read as text and as JSON. The exit
	// status sorts the outcomes: 0 loads, 5 refused, 4 no readable game, 2 a mistake on the
	// command line.
	bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

	std::string Runtime(const REL::GameVersion& version)
	{
		return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.build) + "." +
		       std::to_string(version.sub);
	}

	// One game folder in a sandbox of its own, with a scratch folder beside it.
	struct Folder
	{
		// Declared first because members are built in this order and both paths below come from
		// it.
		support::Sandbox sandbox;
		fs::path game = sandbox.root.path() / "game-folder";
		fs::path scratch = sandbox.root.path() / "scratch";

		support::ChildResult Sim(std::vector<std::string> args)
		{
			args.insert(args.begin(), support::SimPath().string());
			return support::RunProgram(sandbox, args);
		}
		support::ChildResult MakeGame(const fs::path& dir, const std::string& runtime, const std::vector<std::string>& build)
		{
			std::vector<std::string> args{ "make-game", dir.string(), "--runtime", runtime, "--plugin", support::PluginPath().string() };
			// The row's options come after the default plug-in, so a second --plugin among them is
			// the one that counts; the row with the old-address-library fixture needs this.
			args.insert(args.end(), build.begin(), build.end());
			return Sim(args);
		}
		support::ChildResult Doctor(bool json) { return json ? Sim({ "doctor", game.string(), "--json" }) : Sim({ "doctor", game.string() }); }
		// The plain game on this folder with the build's options: its own plug-in and INI.
		support::ChildResult Play(const std::string& runtime, const std::vector<std::string>& build)
		{
			std::vector<std::string> args{ "--runtime", runtime, "--game-dir", game.string(), "--documents",
				sandbox.Documents().string(), "--plugin", (game / "Data" / "SKSE" / "Plugins" / "Tarsivel.dll").string() };
			// The folder already holds the plug-in and the INI that make-game put there, and run
			// has to use those. Both options are dropped with their value: the inner step skips
			// the value, the loop's own step moves on.
			for (std::size_t i = 0; i < build.size(); ++i) {
				if (build[i] == "--plugin" || build[i] == "--ini") {
					++i;
					continue;
				}
				args.push_back(build[i]);
			}
			return Sim(args);
		}
	};

	// The address library of a 1.7.99 game (a dense table, one u32 per id) with one slot set.
	void DenseLibraryWithSlot(Folder& folder, std::uint64_t id, std::uint32_t offset)
	{
		const auto base = folder.scratch / "base";
		const auto made = folder.MakeGame(base, "1.7.99.0", {});
		ASSERT_EQ(made.exitCode, 0) << made.Describe();
		auto bytes = support::ReadFile(base / "Data" / "SKSE" / "Plugins" / "versionlib-1-7-99-0.bin");
		// The slot of an id lies at 0x60 + 4 * id, so for 44014 its four bytes begin at 176152.
		// The file has to reach past the slot, or the copy would write outside the buffer.
		ASSERT_GT(bytes.size(), 0x60 + 4 * id + 4);
		// An offset of 0 makes the id count as missing; 0x7FFFFFF0 puts it at 2147483632, past the
		// end of the image.
		std::memcpy(bytes.data() + 0x60 + 4 * id, &offset, sizeof(offset));
		support::WriteFile(folder.scratch / "lib.bin", bytes);
	}

	struct Row
	{
		std::string name;
		std::string runtime;
		std::vector<std::string> build;  // make-game's options, and run's but its --plugin and --ini
		std::function<void(Folder&)> prepare;  // before make-game: the files the options name
		std::function<void(Folder&)> edit;     // after it: what a player's folder lacks
		std::string failing;                   // the first check that fails; empty: none
		std::string verdict;                   // in the verdict
		int exitCode;
		// False for the rows that lack the game or a matching script extender; the comparison with
		// run is left out for them.
		bool playable;  // the game can play this folder
	};

	// A row is made before any Folder exists, so it can hold only a marker; the test puts the real
	// scratch path in its place.
	std::string Scratch(const std::string& relative) { return "{scratch}/" + relative; }

	std::vector<Row> Rows()
	{
		std::vector<Row> rows;
		for (const auto& runtime : sim::kRuntimes)
			rows.push_back({ "loads on " + Runtime(runtime), Runtime(runtime), {}, {}, {}, {},
				"Tarsivel will load and patch this game", 0, true });
		const std::string fixtures = TARSIVEL_FIXTURE_DIR;
		rows.push_back({ "no address library", "1.6.1170.0", { "--no-address-data" }, {}, {}, "address library",
			"install the Address Library for 1.6.1170", 5, true });
		// The prepare step makes a second game, of 1.6.353, just for its address library, which is
		// then given to a 1.6.1170 game. The library is there, so the check that fails is the one
		// on its version.
		rows.push_back({ "an address library for another version", "1.6.1170.0",
			{ "--address-data", Scratch("other/Data/SKSE/Plugins/versionlib-1-6-353-0.bin") },
			[](Folder& f) { ASSERT_EQ(f.MakeGame(f.scratch / "other", "1.6.353.0", {}).exitCode, 0); }, {}, "address version",
			"install the Address Library for 1.6.1170 (the one installed is for 1.6.353.0)", 5, true });
		rows.push_back({ "an id missing from the address library", "1.7.99.0", { "--address-data", Scratch("lib.bin") },
			[](Folder& f) { DenseLibraryWithSlot(f, 44014, 0); }, {}, "address ids",
			"lacks an id that Tarsivel needs (44014 (the damage site's function))", 5, true });
		// An id the plug-in first needs in play, not at load: the load must refuse it all the same.
		rows.push_back({ "an id needed only in play missing", "1.7.99.0", { "--address-data", Scratch("lib.bin") },
			[](Folder& f) { DenseLibraryWithSlot(f, 40488, 0); }, {}, "address ids",
			"lacks an id that Tarsivel needs (40488 (the player's skill experience))", 5, true });
		rows.push_back({ "an offset past the image", "1.7.99.0", { "--address-data", Scratch("lib.bin") },
			[](Folder& f) { DenseLibraryWithSlot(f, 406126, 0x7FFFFFF0); }, {}, "address ids",
			"places an id outside SkyrimSE.exe (406126 (the world-to-camera matrix) at 2147483632)", 5, true });
		rows.push_back({ "no script extender", "1.6.1170.0", {}, {},
			[](Folder& f) { fs::remove(f.game / "skse64_loader.exe"); }, "script extender",
			"install the script extender (skse64_loader.exe) for 1.6.1170", 5, false });
		rows.push_back({ "a script extender for another runtime", "1.6.1170.0", {}, {},
			[](Folder& f) { fs::rename(f.game / "skse64_1_6_1170.dll", f.game / "skse64_1_6_1130.dll"); }, "extender runtime",
			"update the script extender to the build for 1.6.1170", 5, false });
		rows.push_back({ "a plug-in refused by the loader's rules", "1.7.99.0",
			{ "--plugin", fixtures + "/old-address-library" + support::kLibrarySuffix }, {}, {}, "version record",
			"must be recompiled for new address library", 5, true });
		rows.push_back({ "an INI with an error", "1.6.1170.0", { "--ini", Scratch("bad.ini") },
			[](Folder& f) { support::WriteFile(f.scratch / "bad.ini", "[Version]\nMajor=2\n[Location10]\nRegexp = (Head\n"); }, {},
			"settings", "fix Data/SKSE/Plugins/Tarsivel.ini (line 4", 5, true });
		// The moved layout passes on 1.7.99 and fails on 1.6.1170: a site is searched for on the
		// one and must be at its known place on the other.
		rows.push_back({ "sites moved on 1.7.x are found", "1.7.99.0", { "--site-layout", "moved" }, {}, {}, {},
			"Tarsivel will load and patch this game", 0, true });
		rows.push_back({ "sites moved on 1.6.x are refused", "1.6.1170.0", { "--site-layout", "moved" }, {}, {}, "site damage",
			"its damage site does not hold the instruction Tarsivel expects (none)", 5, true });
		rows.push_back({ "ambiguous sites", "1.7.99.0", { "--site-layout", "ambiguous" }, {}, {}, "site damage",
			"(ambiguous (2 candidates))", 5, true });
		rows.push_back({ "wrong bytes at a confirmed site", "1.6.1170.0", { "--site-bytes", "hit-data" }, {}, {}, "site hit-data",
			"its hit-data site does not hold", 5, true });
		rows.push_back({ "wrong bytes at a searched site", "1.7.104.0", { "--site-bytes", "projectile-impact" }, {}, {},
			"site projectile-impact", "its projectile-impact site does not hold the instruction Tarsivel expects (none)", 5, true });
		// The one row with exit status 4: for it the test checks the error and the FAIL line of
		// the text output and stops there.
		rows.push_back({ "a folder without the game", "1.6.1170.0", {}, {}, [](Folder& f) { fs::remove(f.game / "SkyrimSE.exe"); },
			"game", "is not a game folder: it holds no SkyrimSE.exe", 4, false });
		return rows;
	}

	class DoctorFolders : public ::testing::TestWithParam<Row>
	{
	};

	// The first check that fails, from the report's object.
	std::string FirstFailing(const Json& report)
	{
		// Checks after the first failure may fail as well, so the order of the list matters. With
		// no failure the result is empty, which is what a passing row holds in failing.
		for (const auto& check : report["checks"])
			if (check["status"] == "FAIL")
				return check["name"].get<std::string>();
		return {};
	}

	TEST_P(DoctorFolders, AnswersWithTheCheckThatFailsTheVerdictAndTheExitStatus)
	{
		const auto& row = GetParam();
		Folder folder;
		// prepare must run before make-game, which needs the files that the options name, and edit
		// after it, since it removes or renames what make-game wrote.
		if (row.prepare)
			row.prepare(folder);
		auto build = row.build;
		// The marker with its slash is 10 characters, so {scratch}/lib.bin leaves lib.bin. With
		// the slash kept, the rest would be an absolute path, and joining it would discard the
		// scratch folder.
		for (auto& arg : build)
			if (arg.starts_with("{scratch}"))
				arg = (folder.scratch / arg.substr(10)).string();
		const auto made = folder.MakeGame(folder.game, row.runtime, build);
		ASSERT_EQ(made.exitCode, 0) << made.Describe();
		if (row.edit)
			row.edit(folder);

		const auto text = folder.Doctor(false);
		EXPECT_EQ(text.exitCode, row.exitCode) << text.Describe();
		if (row.exitCode == 4) {
			EXPECT_TRUE(Contains(text.err, row.verdict)) << text.Describe();
			EXPECT_TRUE(text.out.starts_with("FAIL " + row.failing + " ")) << text.Describe();
			return;
		}
		EXPECT_TRUE(Contains(text.out, "\nverdict: ")) << text.Describe();
		// Only the part from the last verdict line on is searched, so the same words in a check's
		// own line do not count.
		EXPECT_TRUE(Contains(text.out.substr(text.out.rfind("\nverdict: ")), row.verdict)) << text.Describe();

		const auto json = folder.Doctor(true);
		EXPECT_EQ(json.exitCode, row.exitCode) << json.Describe();
		// With exceptions off, bad JSON gives a discarded value that is not an object, so the next
		// line fails with the doctor's output instead of a throw.
		const auto report = Json::parse(json.out, nullptr, false);
		ASSERT_TRUE(report.is_object()) << json.Describe();
		EXPECT_EQ(report["verdict"], row.exitCode == 0 ? "loads" : "refused");
		EXPECT_EQ(report["runtime"], row.runtime);
		EXPECT_EQ(FirstFailing(report), row.failing) << json.out;
		EXPECT_TRUE(Contains(report["reason"].get<std::string>(), row.verdict)) << json.out;
		// The four sites are listed even when an earlier check fails, such as a missing address
		// library.
		EXPECT_EQ(report["sites"].size(), 4U) << json.out;

		if (!row.playable)
			return;
		const auto played = folder.Play(row.runtime, build);
		// Only success is compared, so the two programs may refuse a folder with different
		// statuses.
		EXPECT_EQ(played.exitCode == 0, row.exitCode == 0) << "the doctor said " << report["reason"] << "\n" << played.Describe();
		// Loading takes both the host's line and the plug-in's own log line. The log is optional,
		// so it is tested before it is read.
		EXPECT_EQ(Contains(played.out, "[host] load: true") && played.log && Contains(*played.log, "Tarsivel loaded."),
			row.exitCode == 0)
			<< played.Describe();
	}

	// The executable, or a folder inside the game's, given instead of the game folder: the
	// doctor names the folder to give.
	TEST(Doctor, NamesTheGameFolderWhenGivenTheExecutableOrAFolderInside)
	{
		Folder folder;
		const auto made = folder.MakeGame(folder.game, "1.6.1170.0", {});
		ASSERT_EQ(made.exitCode, 0) << made.Describe();
		const auto game = fs::absolute(folder.game).string();
		// The last entry has a line break right after the sentence, so it also checks that no game
		// folder is suggested for a folder that is not inside one.
		const std::pair<fs::path, std::string> cases[] = {
			{ folder.game / "SkyrimSE.exe", "it is not a folder; give the folder that holds it: " + game },
			{ folder.game / "Data", "it holds no SkyrimSE.exe; the game folder is " + game },
			{ folder.game / "Data" / "SKSE" / "Plugins", "it holds no SkyrimSE.exe; the game folder is " + game },
			{ folder.scratch, "it holds no SkyrimSE.exe\n" },
		};
		// Nothing in this test has made the scratch folder yet, and the last case needs one that
		// exists.
		fs::create_directories(folder.scratch);
		for (const auto& [given, said] : cases) {
			const auto result = folder.Sim({ "doctor", given.string() });
			EXPECT_EQ(result.exitCode, 4) << result.Describe();
			EXPECT_TRUE(Contains(result.err, said)) << result.Describe();
		}
	}

	INSTANTIATE_TEST_SUITE_P(Rows, DoctorFolders, ::testing::ValuesIn(Rows()), [](const ::testing::TestParamInfo<Row>& row) {
		std::string name = row.param.name;
		for (auto& c : name)
			if (!std::isalnum(static_cast<unsigned char>(c)))
				c = '_';
		return name;
	});

	// On the moved build of 1.7.99 the doctor names the four offsets that the game's log gives.
	TEST(Doctor, NamesTheOffsetsTheGameLogsForMovedSites)
	{
		Folder folder;
		ASSERT_EQ(folder.MakeGame(folder.game, "1.7.99.0", { "--site-layout", "moved" }).exitCode, 0);
		const auto doctor = folder.Doctor(true);
		ASSERT_EQ(doctor.exitCode, 0) << doctor.Describe();
		const auto report = Json::parse(doctor.out, nullptr, false);
		const auto played = folder.Play("1.7.99.0", { "--site-layout", "moved" });
		ASSERT_EQ(played.exitCode, 0) << played.Describe();
		ASSERT_TRUE(played.log) << played.Describe();
		std::size_t seen = 0;
		for (const auto& site : report["sites"]) {
			const auto name = site["name"].get<std::string>();
			// Takes the offset out of the log line for this site and id: a line with + 300 must go
			// with "found at +300" in the report.
			const std::regex logged{ "the " + name + " site of runtime 1\\.7\\.99\\.0 is at id " + std::to_string(site["id"].get<std::uint64_t>()) +
									 " \\+ ([0-9]+) \\(table: [0-9]+\\)" };
			std::smatch match;
			ASSERT_TRUE(std::regex_search(*played.log, match, logged)) << name << '\n' << *played.log;
			EXPECT_EQ(site["found"], "found at +" + match[1].str()) << name;
			++seen;
		}
		// An empty site list would skip the loop and pass, so the count is checked too.
		EXPECT_EQ(seen, 4U);
	}

	// The object and the text say the same: each check's status, name and detail make a line of
	// the text, the reason is its verdict, and each site's numbers are in its line.
	TEST(Doctor, TheJsonObjectHoldsTheTextsAndNumbersOfTheText)
	{
		for (const auto& build : { std::vector<std::string>{}, std::vector<std::string>{ "--site-layout", "ambiguous" } }) {
			SCOPED_TRACE(build.empty() ? "table" : "ambiguous");
			Folder folder;
			ASSERT_EQ(folder.MakeGame(folder.game, "1.7.99.0", build).exitCode, 0);
			const auto text = folder.Doctor(false);
			const auto report = Json::parse(folder.Doctor(true).out, nullptr, false);
			ASSERT_TRUE(report.is_object());
			std::vector<std::string> lines;
			std::istringstream in{ text.out };
			for (std::string line; std::getline(in, line);)
				lines.push_back(line);
			// One line for each check and the verdict after them; the loop below pairs them by
			// index.
			ASSERT_EQ(lines.size(), report["checks"].size() + 1) << text.out;
			for (std::size_t i = 0; i < report["checks"].size(); ++i) {
				const auto& check = report["checks"][i];
				const auto& line = lines[i];
				// Named strings: gcc 12 at -O3 warns falsely about "text" + a temporary string.
				const auto status = check["status"].get<std::string>();
				const auto name = check["name"].get<std::string>();
				const auto detail = check["detail"].get<std::string>();
				EXPECT_TRUE(line.starts_with(status + " ")) << line;
				EXPECT_TRUE(Contains(line, " " + name + "  ")) << line;
				EXPECT_TRUE(line.ends_with("  " + detail)) << line;
			}
			EXPECT_EQ(lines.back(), "verdict: " + report["reason"].get<std::string>());
			for (const auto& site : report["sites"]) {
				const auto line = std::find_if(lines.begin(), lines.end(),
					[&](const std::string& l) { return Contains(l, " site " + site["name"].get<std::string>() + " "); });
				ASSERT_NE(line, lines.end()) << site;
				EXPECT_TRUE(Contains(*line, "id " + std::to_string(site["id"].get<std::uint64_t>()) + " + ")) << *line;
				EXPECT_TRUE(Contains(*line, "file offset " + std::to_string(site["offset"].get<std::uint64_t>()) + " ")) << *line;
				EXPECT_TRUE(Contains(*line, site["bytes"].get<std::string>())) << *line;
				EXPECT_TRUE(Contains(*line, site["found"].get<std::string>())) << *line;
				// A site's callee may be null, and then there is no id to look for in its line.
				if (!site["callee"].is_null()) {
					EXPECT_TRUE(Contains(*line, "calls id " + std::to_string(site["callee"].get<std::uint64_t>()))) << *line;
				}
			}
		}
	}

	// A hostile SkyrimSE.exe or Tarsivel.dll ends the doctor with exit 4 and the reader's words.
	TEST(Doctor, HostileFilesEndWithExit4AndAClearLine)
	{
		Folder folder;
		ASSERT_EQ(folder.MakeGame(folder.game, "1.6.1170.0", {}).exitCode, 0);
		// Both files are kept so that they can be put back after each case, which leaves one
		// broken file at a time.
		const auto exe = support::ReadFile(folder.game / "SkyrimSE.exe");
		const auto dll = support::ReadFile(folder.game / "Data" / "SKSE" / "Plugins" / "Tarsivel.dll");
		for (const auto& hostile : doctor_test::HostilePes()) {
			SCOPED_TRACE(hostile.name);
			// The export table is the plug-in's, which the doctor reads as the loader does.
			const bool exports = Contains(hostile.error, "export");
			const auto target = exports ? folder.game / "Data" / "SKSE" / "Plugins" / "Tarsivel.dll" : folder.game / "SkyrimSE.exe";
			support::WriteFile(target, { reinterpret_cast<const char*>(hostile.bytes.data()), hostile.bytes.size() });
			const auto result = folder.Doctor(false);
			EXPECT_EQ(result.exitCode, 4) << result.Describe();
			EXPECT_TRUE(Contains(result.err, hostile.error)) << result.Describe();
			EXPECT_TRUE(Contains(result.err, target.filename().string())) << result.Describe();
			EXPECT_FALSE(Contains(result.out, "verdict:")) << result.Describe();
			support::WriteFile(folder.game / "SkyrimSE.exe", exe);
			support::WriteFile(folder.game / "Data" / "SKSE" / "Plugins" / "Tarsivel.dll", dll);
		}
	}

	TEST(Doctor, UsageMistakesEndWithExit2)
	{
		Folder folder;
		// The test never makes the folder a, yet the status is 2 and not 4: the command line is
		// judged before the folder is looked at. The last case gives two options that exclude each
		// other.
		for (const auto& args : { std::vector<std::string>{ "doctor" }, std::vector<std::string>{ "doctor", "a", "b" },
				 std::vector<std::string>{ "doctor", "a", "--strict" }, std::vector<std::string>{ "make-game" },
				 std::vector<std::string>{ "make-game", "a", "--chained", "hit-data" },
				 std::vector<std::string>{ "make-game", "a", "--editor" },
				 std::vector<std::string>{ "make-game", "a", "--no-address-data", "--address-data", "x.bin" } }) {
			SCOPED_TRACE(args.back());
			const auto result = folder.Sim(args);
			EXPECT_EQ(result.exitCode, 2) << result.Describe();
			EXPECT_TRUE(Contains(result.err, "Usage: ")) << result.Describe();
		}
	}
}
