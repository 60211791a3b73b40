#pragma once
// Checking a Tarsivel.ini with the plug-in's own parser: every error of the file, each with its
// line and the message the game would end with, where the game stops at the first.

#include <cstddef>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Settings.h"

namespace scenario
{
	// A pattern the game accepts but may give up on: its matcher has a step budget per hit, and
	// past it the pattern counts as no match there.
	struct PatternWarning
	{
		std::string section;
		std::string key;
		std::size_t line{ 0 };
		std::string pattern;
		std::string why;
	};

	struct IniCheck
	{
		std::vector<Settings::ConfigError> errors;
		std::vector<PatternWarning> warnings;
		std::vector<std::string> rules;               // the location rules, in the order they are tried
		std::map<std::string, std::size_t> ruleLines;  // rule name -> its section's line
	};

	// Leaves the parser's own options and rules at what `text` gives (this process's copy).
	[[nodiscard]] IniCheck CheckIni(std::string_view text);

	// "file:line: [section] key: message" per error, "file:line: warning: ..." per warning, and
	// a closing line.
	void WriteCheck(std::ostream& out, const std::filesystem::path& path, const IniCheck& check);
}
