#pragma once
// Shared helpers of the configuration tests: INI texts in, options and errors out.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Settings.h"

namespace config_test
{
	// An INI of the current layout with `body` after the version section.
	[[nodiscard]] inline std::string Current(std::string_view body)
	{
		return "[Version]\nMajor = 2\n" + std::string(body);
	}

	// Parses `text` from the defaults and returns every error found.
	[[nodiscard]] inline std::vector<Settings::ConfigError> ParseAll(std::string_view text)
	{
		Settings::Reset();
		Settings::ErrorSink sink;
		Settings::Parse(text, sink);
		return sink.errors;
	}

	// Parses `text`, which must hold no error.
	inline void ParseClean(std::string_view text)
	{
		const auto errors = ParseAll(text);
		for (const auto& e : errors)
			ADD_FAILURE() << "unexpected error at line " << e.line << " [" << e.section << "] " << e.key << ": "
			              << e.message;
	}

	// The rules of one location section with `body`.
	[[nodiscard]] inline const Settings::LocationRule& OneRule(std::string_view body)
	{
		ParseClean(Current("[Location1]\n" + std::string(body)));
		if (Settings::LocationRules.size() != 1) {
			ADD_FAILURE() << Settings::LocationRules.size() << " rules";
			static const Settings::LocationRule none;
			return none;
		}
		return Settings::LocationRules.front();
	}

	// Resets the options before and after each test.
	class SettingsTest : public ::testing::Test
	{
	protected:
		void SetUp() override { Settings::Reset(); }
		void TearDown() override { Settings::Reset(); }
	};
}
