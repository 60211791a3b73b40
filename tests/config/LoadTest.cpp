// Settings::Load as the game runs it: the file at Data/SKSE/Plugins/Tarsivel.ini
// under the working directory, and every configuration error ending the process
// through the fatal report. Each case runs in a forked child.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <regex>

#include "Helpers.h"
#include "support/Assertions.h"
#include "support/Child.h"

namespace
{
	// Expected for a missing, empty or unusable file as well as for a wrong or absent version.
	constexpr const char* kOldVersion =
		"You are using an old version of the INI file. Please download the new version or read the mod "
		"description page on how to upgrade the INI to the new version before continuing.";

	// The game's message, then the sentence that names the cause.
	[[nodiscard]] std::string OldVersion(std::string_view cause) { return std::string(kOldVersion) + " " + std::string(cause); }

	// Gets the expected text by compiling the bad pattern through Settings itself, so the tests do
	// not hard-code the regex library's wording. If a pattern does compile, the placeholder makes
	// the comparison fail.
	[[nodiscard]] std::string PatternMessage(const char* pattern)
	{
		const auto r = Settings::TryCreateRegex(pattern);
		return r.error ? Settings::PatternErrorMessage(*r.error) : "(pattern compiled)";
	}

	// The message box text as shown: the box log keeps one record per line.
	[[nodiscard]] std::string BoxText(const support::ChildResult& result)
	{
		// Joins the records of a message with several lines. A later line that was split at ": "
		// is put together again, so a record with caption "b" and text "c" becomes the line "b:
		// c".
		std::string text;
		for (std::size_t i = 0; i < result.boxes.size(); ++i) {
			const auto& box = result.boxes[i];
			if (i == 0)
				text = box.text;
			else
				text += "\n" + (box.caption.empty() ? box.text : box.caption + ": " + box.text);
		}
		return text;
	}

	// An empty optional writes no file, while an empty string writes a file of no bytes. The load
	// runs in a child because a configuration error ends the process.
	[[nodiscard]] support::ChildResult LoadInChild(const std::optional<std::string>& ini)
	{
		support::Sandbox sandbox;
		return support::RunForked(sandbox, [&] {
			if (ini)
				support::WriteFile(std::filesystem::path(Settings::kIniPath), *ini);
			Settings::Reset();
			Settings::Load();
		});
	}

	struct FatalCase
	{
		const char* name;
		std::optional<std::string> ini;  // none: no file at all
		std::string message;
	};

	TEST(Load, EveryConfigurationErrorEndsTheGameWithItsMessage)
	{
		using config_test::Current;
		const FatalCase cases[] = {
			{ "no file", std::nullopt, OldVersion("Data/SKSE/Plugins/Tarsivel.ini does not exist.") },
			{ "empty file", "", OldVersion("The file is empty.") },
			{ "Major 1", "[Version]\nMajor = 1\n", OldVersion("Its [Version] Major is 1; this version reads Major = 2.") },
			{ "Major 2.0", "[Version]\nMajor = 2.0\n",
				OldVersion("Its [Version] Major = 2.0 is not a whole number; this version reads Major = 2.") },
			{ "no Version", "[Settings]\nDebugNotification = 1\n", OldVersion("The file has no [Version] section with Major = 2.") },
			{ "LocationExclude", Current("[Settings]\nLocationExclude = (\n"), PatternMessage("(") },
			{ "PlayerNodeInclude", Current("[Settings]\nPlayerNodeInclude = [\n"), PatternMessage("[") },
			{ "Regexp", Current("[Location1]\nRegexp = NPC (Head\n"), PatternMessage("NPC (Head") },
			{ "EditorID", Current("[Location1]\nEditorID = *\n"), PatternMessage("*") },
			{ "ShooterEditorID", Current("[Location1]\nShooterEditorID = a{\n"), PatternMessage("a{") },
			{ "RaceInclude", Current("[Location1]\nRaceInclude = (\n"), PatternMessage("(") },
			{ "ShooterRaceExclude", Current("[Location1]\nShooterRaceExclude = (\n"), PatternMessage("(") },
			{ "keyword colons", Current("[Location1]\nKeywordInclude = A:Foo:Bar\n"),
				"Invalid keyword format. Expecting 1 of ':' but found 2. (A:Foo:Bar)" },
			{ "keyword no colon", Current("[Location1]\nShooterKeywordExclude = Foo\n"),
				"Invalid keyword format. Expecting 1 of ':' but found 0. (Foo)" },
			{ "keyword type", Current("[Location1]\nKeywordExclude = a:ActorTypeNPC\n"), "Unknown keyword type: a." },
			{ "effect", Current("[Location1]\nEffect = %50 SomeSpell\n"), "Invalid effect format" },
			{ "empty effect", Current("[Location1]\nEffect =\n"), "Invalid effect format" },
		};
		for (const auto& c : cases) {
			const auto result = LoadInChild(c.ini);
			EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << result.Describe();
			// The report names the load sequence's own line: "Settings.cpp(N): message".
			const auto text = BoxText(result);
			const std::string prefix = "Settings.cpp(";
			const auto close = text.find("): ");
			EXPECT_TRUE(text.starts_with(prefix) && close != std::string::npos &&
						std::regex_match(text.substr(prefix.size(), close - prefix.size()), std::regex("[0-9]+")))
				<< c.name << ": " << text;
			EXPECT_EQ(close == std::string::npos ? text : text.substr(close + 3), c.message) << c.name;
		}
	}

	// What stands at the INI's path decides nothing but "no INI"; the log says why. A pipe is
	// never opened: a load that waited for a writer would hang the game (the alarm ends it here).
	TEST(Load, SomethingOtherThanAReadablePlainFileIsNoIni)
	{
		namespace fs = std::filesystem;
		const fs::path ini{ Settings::kIniPath };
		struct Case
		{
			const char* name;
			std::function<void()> make;
			const char* logged;
			// The report's second sentence: what stands at the path; an empty file is read, and found empty.
			std::string cause{};
		};
		const Case cases[] = {
			{ "a folder", [&] { fs::create_directories(ini); }, "is a folder" },
			{ "a pipe", [&] {
				 fs::create_directories(ini.parent_path());
				 ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
			 }, "is not a plain file (a pipe or a device)" },
			{ "above 64 MiB", [&] {
				 support::WriteFile(ini, "[Version]\nMajor=2\n");
				 fs::resize_file(ini, Settings::kMaxIniBytes + 1);  // sparse: nothing is written
			 }, "is larger than 64 MiB" },
			{ "empty", [&] { support::WriteFile(ini, ""); }, "is empty", "The file is empty." },
			{ "missing", [] {}, "does not exist" },
		};
		for (const auto& c : cases) {
			support::Sandbox sandbox;
			const auto result = support::RunForked(sandbox, [&] {
				::alarm(20);
				c.make();
				Settings::Reset();
				Settings::Load();
			});
			const auto cause = c.cause.empty() ? std::string(Settings::kIniPath) + " " + c.logged + "." : c.cause;
			EXPECT_TRUE(support::IsFatalReport(result, "Settings.cpp", OldVersion(cause))) << c.name << "\n" << result.Describe();
			EXPECT_NE(result.out.find(std::string(Settings::kIniPath) + " " + c.logged), std::string::npos)
				<< c.name << "\n" << result.Describe();
		}
	}

	// The reader ends the text at a NUL byte; the game keeps what comes before and warns.
	TEST(Load, ANulByteIsReadAsTheReaderReadsItWithAWarning)
	{
		support::Sandbox sandbox;
		const auto result = support::RunForked(sandbox, [&] {
			support::WriteFile(std::filesystem::path(Settings::kIniPath),
				std::string("[Version]\nMajor = 2\n[Location1]\nRegexp = A\n\0[Location2]\nRegexp = B\n", 67));
			Settings::Reset();
			Settings::Load();
			// Only Location1 may have been read. Exit code 5 tells a wrong result from the 1 of a
			// fatal report.
			std::_Exit(Settings::LocationRules.size() == 1 ? 0 : 5);
		});
		EXPECT_TRUE(support::ExitedCleanly(result)) << result.Describe();
		EXPECT_NE(result.out.find("holds a NUL byte on line 5"), std::string::npos) << result.Describe();
	}

	// A multiplier beyond a float would scale hits to infinity: the game warns, naming the line,
	// and leaves that rule out; the others load. A large finite one is a rule like any other.
	TEST(Load, AMultiplierBeyondAFloatIsAWarningAndItsRuleNeverApplies)
	{
		const struct
		{
			const char* multiplier;
			std::size_t rules;
			const char* logged;  // empty: nothing logged
		} cases[] = {
			{ "1e39", 1, "line 4: [Location1] Multiplier: The multiplier 1e39 is beyond the largest float (3.4028235e+38)" },
			{ "-1e39", 1, "line 4: [Location1] Multiplier: The multiplier -1e39 is beyond" },
			{ "1e38", 2, "" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.multiplier);
			support::Sandbox sandbox;
			const auto result = support::RunForked(sandbox, [&] {
				support::WriteFile(std::filesystem::path(Settings::kIniPath),
					config_test::Current(std::string("[Location1]\nMultiplier = ") + c.multiplier +
										 "\nRegexp = .*\n[Location2]\nRegexp = .*\n"));
				Settings::Reset();
				Settings::Load();
				std::_Exit(Settings::LocationRules.size() == c.rules && Settings::LocationRules.back().name == "Location2" ? 0 : 5);
			});
			EXPECT_TRUE(support::ExitedCleanly(result)) << result.Describe();
			if (*c.logged) {
				EXPECT_NE(result.out.find(std::string("] ") + Settings::kIniPath.data() + " " + c.logged), std::string::npos)
					<< result.Describe();
				EXPECT_NE(result.out.find("[warning]"), std::string::npos) << result.Describe();
			} else {
				EXPECT_EQ(result.out.find("[warning]"), std::string::npos) << result.Describe();
			}
		}
	}

	TEST(Load, OneLineMessageIsAFullFatalReport)
	{
		const auto result = LoadInChild(config_test::Current("[Location1]\nEffect = 100\n"));
		EXPECT_TRUE(support::IsFatalReport(result, "Settings.cpp", "Invalid effect format"));
	}

	TEST(Load, ReadsTheFileFromTheGameFolder)
	{
		support::Sandbox sandbox;
		const auto result = support::RunForked(sandbox, [&] {
			support::WriteFile(std::filesystem::path(Settings::kIniPath),
				"\xEF\xBB\xBF[Version]\r\nMajor = 2\r\n[Settings]\r\nHitNotificationMode = 3\r\n"
				"[Location2]\r\nRegexp = B\r\n[Location1]\r\nRegexp = A\r\n");
			Settings::Reset();
			Settings::Load();
			const bool ok = Settings::Options.HitNotificationMode == 3 && Settings::LocationRules.size() == 2 &&
			                Settings::LocationRules[0].name == "Location1";
			std::_Exit(ok ? 0 : 5);
		});
		EXPECT_TRUE(support::ExitedCleanly(result));
	}
}
