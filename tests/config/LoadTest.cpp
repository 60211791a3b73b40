// Settings::Load as the game runs it: the file at Data/SKSE/Plugins/Tarsivel.ini
// under the working directory, and every configuration error ending the process
// through the fatal report. Each case runs in a forked child.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "Helpers.h"
#include "support/Assertions.h"
#include "support/Child.h"

namespace
{
	constexpr const char* kOldVersion =
		"You are using an old version of the INI file. Please download the new version or read the mod "
		"description page on how to upgrade the INI to the new version before continuing.";

	[[nodiscard]] std::string PatternMessage(const char* pattern)
	{
		const auto r = Settings::TryCreateRegex(pattern);
		return r.error ? Settings::PatternErrorMessage(*r.error) : "(pattern compiled)";
	}

	// The message box text as shown: the box log keeps one record per line.
	[[nodiscard]] std::string BoxText(const support::ChildResult& result)
	{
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
			{ "no file", std::nullopt, kOldVersion },
			{ "empty file", "", kOldVersion },
			{ "Major 1", "[Version]\nMajor = 1\n", kOldVersion },
			{ "Major 2.0", "[Version]\nMajor = 2.0\n", kOldVersion },
			{ "no Version", "[Settings]\nDebugNotification = 1\n", kOldVersion },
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
			const bool ok = Settings::HitNotificationMode == 3 && Settings::LocationRules.size() == 2 &&
			                Settings::LocationRules[0].name == "Location1";
			std::_Exit(ok ? 0 : 5);
		});
		EXPECT_TRUE(support::ExitedCleanly(result));
	}
}
