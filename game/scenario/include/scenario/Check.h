#pragma once
// Checking a Tarsivel.ini with the plug-in's own parser: every error of the file, each with its
// line and the message the game would end with, where the game stops at the first; and every
// warning, a mistake the game reads without a word, with what it makes of it. A warning
// changes nothing: the game reads the file as it says.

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
	enum class Severity
	{
		kError,
		kWarning,
	};

	struct Finding
	{
		Severity severity{ Severity::kWarning };
		std::size_t line{ 0 };  // from 1; 0: the file as a whole
		std::string section;    // as written; empty: none
		std::string key;
		std::string text;       // an error: the game's own message
		std::string hint;       // an error: what likely caused it; empty: nothing to add
	};

	struct IniCheck
	{
		std::vector<Settings::ConfigError> errors;     // as the game meets them
		std::vector<Finding> findings;                 // errors and warnings, by line
		std::vector<std::string> rules;                // the location rules, in the order they are tried
		std::map<std::string, std::size_t> ruleLines;  // rule name -> its section's line

		[[nodiscard]] std::size_t Count(Severity severity) const;
	};

	// Leaves the parser's own options and rules at what `text` gives (this process's copy).
	[[nodiscard]] IniCheck CheckIni(std::string_view text);

	// 1 with errors (or warnings, when strict), 6 with warnings alone, else 0.
	[[nodiscard]] int CheckExitCode(const IniCheck& check, bool strict);

	// "file:line: [section] key: message" per error, "file:line: warning: [section] key: ..." per
	// warning, and the closing count.
	void WriteCheck(std::ostream& out, const std::filesystem::path& path, const IniCheck& check, bool strict = false);
	// The same as one JSON object: file, errors, warnings, strict, rules, findings.
	void WriteCheckJson(std::ostream& out, const std::filesystem::path& path, const IniCheck& check, bool strict = false);
}
