// Tarsivel.so loaded by tarsivel-sim: the runtime gate, the log, the listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "support/Assertions.h"
#include "support/Child.h"

namespace
{
	bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

	constexpr const char* kAccepted = "[host] query: accepted Tarsivel version 1";
	constexpr const char* kRefused = "[host] query: refused";

	// "path(line): [level] message"
	const std::regex kLogLine{ R"(^(.+)\(([0-9]+)\): \[(trace|debug|info|warning|error|critical)\] (.*)$)" };

	std::string Message(const std::string& line)
	{
		std::smatch match;
		return std::regex_match(line, match, kLogLine) ? match[4].str() : "<malformed: " + line + ">";
	}

	std::vector<std::string> Messages(const support::ChildResult& result)
	{
		std::vector<std::string> messages;
		for (const auto& line : result.LogLines())
			messages.push_back(Message(line));
		return messages;
	}

	struct GateCase
	{
		std::vector<std::string> args;
		bool accepted;
		const char* refusal;  // the critical line when refused
	};

	TEST(PluginQuery, TheEditorAndOldRuntimesAreRefused)
	{
		const GateCase cases[] = {
			{ {}, true, nullptr },
			{ { "--runtime", "1.5.97.0" }, true, nullptr },
			{ { "--runtime", "1.6.640.0" }, true, nullptr },
			{ { "--runtime", "1.6.1170.0" }, true, nullptr },
			{ { "--runtime", "1.5.96.0" }, false, "Not supported on older version than 1.5.97." },
			{ { "--runtime", "1.5.80.0" }, false, "Not supported on older version than 1.5.97." },
			{ { "--runtime", "1.4.15.0" }, false, "Not supported on older version than 1.5.97." },
			// The editor test comes first, whatever the version.
			{ { "--editor" }, false, "Not supported on editor." },
			{ { "--editor", "--runtime", "1.5.80.0" }, false, "Not supported on editor." },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::PrintToString(c.args));
			const auto result = support::RunSim(c.args);
			ASSERT_TRUE(support::ExitedCleanly(result));
			EXPECT_TRUE(Contains(result.out, c.accepted ? kAccepted : kRefused)) << result.Describe();
			if (c.accepted) {
				EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
				continue;
			}
			// A refused query leaves its version line and the reason, nothing more.
			const std::vector<std::string> expected{ "Tarsivel v2-1-0-0", c.refusal };
			EXPECT_EQ(Messages(result), expected);
			EXPECT_TRUE(Contains(result.LogLines().at(1), "[critical]"));
			EXPECT_FALSE(Contains(result.out, "[host] load:"));
		}
	}

	TEST(PluginLoad, TheLogStartsAfreshAtLoadAndFirstSaysLoaded)
	{
		for (const auto* runtime : { "1.6.1170.0", "1.5.97.0" }) {
			SCOPED_TRACE(runtime);
			const auto result = support::RunSim({ "--runtime", runtime });
			ASSERT_TRUE(support::ExitedCleanly(result));
			EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
			ASSERT_TRUE(result.log.has_value()) << result.Describe();
			EXPECT_FALSE(Contains(*result.log, "Tarsivel v2-1-0-0")) << *result.log;
			// Warnings of the host services may come first; the first other line is Install's.
			std::vector<std::string> messages;
			for (const auto& line : result.LogLines())
				if (!Contains(line, "[warning]"))
					messages.push_back(Message(line));
			ASSERT_FALSE(messages.empty());
			EXPECT_EQ(messages.front(), "Tarsivel loaded.");
		}
	}

	TEST(PluginLoad, TheShippedSettingsLoad)
	{
		const auto shipped = std::filesystem::path{ TARSIVEL_SOURCE_DIR } / "data" / "Tarsivel.ini";
		if (!std::filesystem::exists(shipped))
			GTEST_SKIP() << "no shipped settings file yet";
		support::Sandbox sandbox;
		sandbox.ini = support::ReadFile(shipped);
		const auto result = support::RunSim(sandbox);
		ASSERT_TRUE(support::ExitedCleanly(result));
		EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
	}

	TEST(PluginLoad, ARefusedListenerIsLoggedAndLoadingGoesOn)
	{
		const auto result = support::RunSim({ "--refuse-listeners" });
		ASSERT_TRUE(support::ExitedCleanly(result));
		EXPECT_TRUE(Contains(result.out, "[host] load: true")) << result.Describe();
		const auto lines = result.LogLines();
		ASSERT_FALSE(lines.empty()) << result.Describe();
		// The query's lines are gone: the first line is the load's.
		EXPECT_TRUE(Contains(lines.front(), "[error] Failed to register messaging listener for SKSE")) << lines.front();
		EXPECT_TRUE(Contains(result.out, "delivered to 0 listener(s)"));
	}

	std::size_t EditorIDMapsBuilt(const support::ChildResult& result)
	{
		std::size_t count = 0;
		for (const auto& message : Messages(result))
			count += message.starts_with("Form editor ID loaded in ") && message.ends_with(" seconds");
		return count;
	}

	TEST(PluginMessages, OnlyDataLoadedBuildsTheEditorIDMapEachTime)
	{
		const auto plain = support::RunSim();
		const auto withOthers = support::RunSim({ "--message", "0", "--message", "3", "--message", "7", "--message", "9" });
		const auto twice = support::RunSim({ "--message", "8" });
		for (const auto* result : { &plain, &withOthers, &twice })
			ASSERT_TRUE(support::ExitedCleanly(*result));
		EXPECT_TRUE(Contains(plain.out, "[host] message 8 delivered to 1 listener(s)")) << plain.Describe();
		EXPECT_TRUE(Contains(withOthers.out, "[host] message 3 delivered to 1 listener(s)")) << withOthers.Describe();
		EXPECT_EQ(EditorIDMapsBuilt(plain), 1u) << plain.Describe();
		EXPECT_EQ(EditorIDMapsBuilt(withOthers), 1u) << withOthers.Describe();
		EXPECT_EQ(EditorIDMapsBuilt(twice), 2u) << twice.Describe();
	}

	// A game build with other bytes at one hook site: the plug-in refuses to patch, says so,
	// and its listener still hears the data-loaded message.
	TEST(PluginLoad, OtherBytesAtAnyHookSiteRefuseTheLoadButKeepTheListener)
	{
		for (const char* runtime : { "1.5.97.0", "1.6.1170.0" }) {
			for (const char* site : { "damage", "impact-data", "projectile-impact", "hit-data" }) {
				SCOPED_TRACE(std::string{ runtime } + " " + site);
				const auto result = support::RunSim({ "--runtime", runtime, "--other-site", site });
				ASSERT_TRUE(support::ExitedCleanly(result)) << result.Describe();
				EXPECT_TRUE(Contains(result.out, "[host] load: false")) << result.Describe();
				const auto messages = Messages(result);
				EXPECT_NE(std::find(messages.begin(), messages.end(), "Opcode at injection site not matched. Aborting..."),
					messages.end())
					<< result.Describe();
				EXPECT_EQ(std::count(messages.begin(), messages.end(), "Tarsivel loaded."), 0) << result.Describe();
				EXPECT_TRUE(Contains(result.out, "[host] message 8 delivered to 1 listener(s)")) << result.Describe();
				EXPECT_EQ(EditorIDMapsBuilt(result), 1u) << result.Describe();
			}
		}
	}

	struct AddressDataCase
	{
		const char* name;
		std::vector<std::string> args;
		std::optional<std::string> file;  // written and passed with --address-data
		std::string message;              // the start of the fatal message
	};

	TEST(PluginLoad, BadAddressDataEndsTheGame)
	{
		const std::string path = "Data/SKSE/Plugins/version-1-6-1170-0.bin";
		const AddressDataCase cases[] = {
			{ "missing", { "--no-address-data" }, std::nullopt,
				"Failed to locate an appropriate address library with the path: " + path },
			{ "other format", {}, std::string{ "TSVADDR\0\x02\0\0\0\0\0\0\0", 16 }, "Unsupported address library format: " + path },
			{ "other magic", {}, std::string(16, 'x'), "Unsupported address library format: " + path },
			// One entry no game location uses: the first look-up fails.
			{ "without the entries", {}, std::string{ "TSVADDR\0\x01\0\0\0\x01\0\0\0\x01\0\0\0\0\0\0\0\x10\0\0\0\0\0\0\0", 32 },
				"Failed to find the id within the address library: " },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			support::Sandbox sandbox;
			auto args = c.args;
			if (c.file) {
				const auto file = sandbox.root.path() / "address.bin";
				support::WriteFile(file, *c.file);
				args.insert(args.end(), { "--address-data", file.string() });
			}
			const auto result = support::RunSim(sandbox, args);
			ASSERT_EQ(result.exitCode, 1) << result.Describe();
			ASSERT_EQ(result.boxes.size(), 1u) << result.Describe();
			EXPECT_EQ(result.boxes[0].caption, "Tarsivel.so");
			const auto& text = result.boxes[0].text;
			EXPECT_TRUE(text.starts_with("REL/IDDatabase.cpp(")) << text;
			EXPECT_TRUE(Contains(text, "): " + c.message)) << text;
			const auto lines = result.LogLines();
			ASSERT_FALSE(lines.empty()) << result.Describe();
			EXPECT_TRUE(Contains(lines.back(), "[critical] " + c.message)) << lines.back();
			// The log line names the file by its path in the project, wherever it was built.
			EXPECT_TRUE(lines.back().starts_with("platform/src/REL/IDDatabase.cpp(")) << lines.back();
		}
	}

	TEST(PluginLog, EveryLineIsPathLineLevelMessageAndNeverDebug)
	{
		const std::vector<std::vector<std::string>> runs{ {}, { "--runtime", "1.5.97.0" }, { "--runtime", "1.5.96.0" },
			{ "--editor" }, { "--refuse-listeners" }, { "--message", "8" } };
		std::size_t lines = 0;
		for (const auto& args : runs) {
			SCOPED_TRACE(::testing::PrintToString(args));
			const auto result = support::RunSim(args);
			ASSERT_TRUE(support::ExitedCleanly(result));
			for (const auto& line : result.LogLines()) {
				++lines;
				std::smatch match;
				ASSERT_TRUE(std::regex_match(line, match, kLogLine)) << line;
				EXPECT_TRUE(match[1].str().ends_with(".cpp") || match[1].str().ends_with(".h")) << line;
				// A path in the project, not the build machine's.
				EXPECT_FALSE(std::filesystem::path{ match[1].str() }.is_absolute()) << line;
				EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path{ TARSIVEL_SOURCE_DIR } / match[1].str()))
					<< line;
				EXPECT_NE(match[3].str(), "debug") << line;
				EXPECT_NE(match[3].str(), "trace") << line;
			}
		}
		EXPECT_GT(lines, 0u);  // the refusals above always write lines
	}

	TEST(PluginLog, WithoutDocumentsTheGameEndsWithAFatalReportAndNoLog)
	{
		support::Sandbox sandbox;
		sandbox.withDocuments = false;
		const auto result = support::RunSim(sandbox);
		EXPECT_TRUE(support::IsFatalReport(result, "main.cpp", "Failed to find standard logging directory"));
		ASSERT_EQ(result.boxes.size(), 1u);
		EXPECT_EQ(result.boxes[0].caption, "Tarsivel.so");
		EXPECT_FALSE(result.log.has_value());
		EXPECT_FALSE(std::filesystem::exists(sandbox.Documents()));
		EXPECT_TRUE(Contains(result.out, "failed to get known folder path")) << result.Describe();
		EXPECT_FALSE(Contains(result.out, "[host] query:"));
	}
}
