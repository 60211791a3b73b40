#pragma once
// The fuzzers' fatal report. In the plug-in the report ends the game; here it throws the
// message back to the harness, which checks that a rejected input gave one of the messages
// the configuration is meant to give, and that an accepted one gave none.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace fuzz
{
	// What report_and_fail throws. Not a std::exception, so no handler of the code under test
	// that catches those can swallow it.
	struct FatalReport
	{
		std::string message;
	};

	// Runs `body`; the message of the fatal report it made, or none when it returned.
	template <class Body>
	[[nodiscard]] std::optional<std::string> Trap(Body&& body)
	{
		try {
			std::forward<Body>(body)();
		} catch (FatalReport& report) {
			return std::move(report.message);
		}
		return std::nullopt;
	}

	// Reports a broken property and aborts, which libFuzzer records as a crash with its input.
	[[noreturn]] void Fail(std::string_view property, std::string_view detail = {});

	// The messages of the configuration's fatal reports.
	[[nodiscard]] bool IsOldVersionMessage(std::string_view message);
	// "Regular expression error: {} is not vaild.\n{}"; `pattern` given: it must be the one named.
	[[nodiscard]] bool IsPatternMessage(std::string_view message, std::optional<std::string_view> pattern = {});
	// "Invalid keyword format. Expecting 1 of ':' but found {}. ({})" or "Unknown keyword type: {}."
	[[nodiscard]] bool IsKeywordMessage(std::string_view message);
	[[nodiscard]] bool IsEffectMessage(std::string_view message);
	// Any of them: what a whole INI can end with.
	[[nodiscard]] bool IsConfigurationMessage(std::string_view message);
}
