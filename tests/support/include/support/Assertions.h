#pragma once
// Assertions about a finished child: a fatal report, or a clean run.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/Child.h"

namespace support
{
	// Exit code 1, one message box whose text is "<file>(<line>): <message>" with the given
	// file, and a critical log line of the message (in the log file, else on stdout). Through
	// tarsivel-sim a fatal report that is not the INI's ends with 3 instead: `exitCode`.
	inline ::testing::AssertionResult IsFatalReport(const ChildResult& result, const std::string& file,
		const std::string& message, int exitCode = 1)
	{
		if (result.exitCode != exitCode)
			return ::testing::AssertionFailure() << "exit code " << result.exitCode << "\n" << result.Describe();
		if (result.boxes.size() != 1)
			return ::testing::AssertionFailure() << result.boxes.size() << " message boxes\n" << result.Describe();
		const auto& text = result.boxes.front().text;
		const auto prefix = file + "(";
		const auto suffix = "): " + message;
		const bool shaped = text.starts_with(prefix) && text.ends_with(suffix) &&
		                    std::regex_match(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()), std::regex{ "[0-9]+" });
		if (!shaped)
			return ::testing::AssertionFailure() << "message box text \"" << text << "\" is not " << file << "(N): " << message;
		// Without a log file of its own the line goes to the console logger, on stdout.
		const auto wanted = "[critical] " + message;
		if (result.log) {
			for (const auto& line : result.LogLines())
				if (line.ends_with(wanted))
					return ::testing::AssertionSuccess();
		} else if (result.out.find("[critical]") != std::string::npos && result.out.find(message) != std::string::npos) {
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << "no critical log line \"" << message << "\"\n" << result.Describe();
	}

	inline ::testing::AssertionResult ExitedCleanly(const ChildResult& result)
	{
		if (result.exitCode == 0 && result.boxes.empty())
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << result.Describe();
	}
}
