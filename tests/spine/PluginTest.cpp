// Tarsivel.so loaded by tarsivel-sim: the runtime gate, the log, the listener.
#include <gtest/gtest.h>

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

	TEST(PluginLoad, TheLoadStartsTheLogAfresh)
	{
		const auto result = support::RunSim();
		ASSERT_TRUE(support::ExitedCleanly(result));
		ASSERT_TRUE(result.log.has_value()) << result.Describe();
		EXPECT_FALSE(Contains(*result.log, "Tarsivel v2-1-0-0")) << *result.log;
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

	TEST(PluginLoad, TheListenerIsRegisteredAndOtherMessagesChangeNothing)
	{
		const auto plain = support::RunSim();
		const auto withOthers = support::RunSim({ "--message", "0", "--message", "3", "--message", "7", "--message", "9" });
		ASSERT_TRUE(support::ExitedCleanly(plain));
		ASSERT_TRUE(support::ExitedCleanly(withOthers));
		EXPECT_TRUE(Contains(plain.out, "[host] message 8 delivered to 1 listener(s)")) << plain.Describe();
		EXPECT_TRUE(Contains(withOthers.out, "[host] message 3 delivered to 1 listener(s)")) << withOthers.Describe();
		EXPECT_EQ(Messages(withOthers), Messages(plain));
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
