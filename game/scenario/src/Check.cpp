// The INI check: the plug-in's parser with no limit on the errors it collects.
#include "scenario/Check.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "Settings.h"

namespace scenario
{
	IniCheck CheckIni(std::string_view text)
	{
		IniCheck check;
		Settings::Reset();
		Settings::ErrorSink sink;
		Settings::Parse(text, sink);
		// The game reads up to a NUL byte and warns; anything after it is lost without a word.
		if (const auto nul = Settings::NulByteLine(text); nul > 0)
			check.errors.push_back(Settings::ConfigError{ Settings::ErrorKind::NulByte,
				"a NUL byte: the game reads the file only up to here and ignores the rest", {}, {}, nul });
		check.errors.insert(check.errors.end(), std::make_move_iterator(sink.errors.begin()),
			std::make_move_iterator(sink.errors.end()));
		const auto lines = Settings::IndexIniLines(text);
		for (const auto& rule : Settings::LocationRules) {
			check.rules.push_back(rule.name);
			check.ruleLines[rule.name] = Settings::LineOf(lines, rule.name);
		}
		return check;
	}

	void WriteCheck(std::ostream& out, const std::filesystem::path& path, const IniCheck& check)
	{
		for (const auto& error : check.errors) {
			std::string where = path.string();
			if (error.line > 0)
				where += fmt::format(":{}", error.line);
			std::string context;
			if (!error.section.empty())
				context += "[" + error.section + "] ";
			if (!error.key.empty())
				context += error.key + ": ";
			// A pattern error's second line is the compiler's own explanation.
			std::string message = error.message;
			for (std::size_t at = message.find('\n'); at != std::string::npos; at = message.find('\n', at + 5))
				message.replace(at, 1, "\n    ");
			out << where << ": " << context << message << '\n';
		}
		if (check.errors.empty()) {
			std::string rules;
			for (const auto& rule : check.rules)
				rules += (rules.empty() ? "" : ", ") + rule;
			out << fmt::format("{}: no errors; {} location rule{}{}{}\n", path.string(), check.rules.size(),
				check.rules.size() == 1 ? "" : "s", check.rules.empty() ? "" : ", tried in this order: ", rules);
		} else {
			const auto fatal = std::count_if(check.errors.begin(), check.errors.end(),
				[](const Settings::ConfigError& error) { return error.kind != Settings::ErrorKind::NulByte; });
			out << fmt::format("{} error{}; {}.\n", check.errors.size(), check.errors.size() == 1 ? "" : "s",
				fatal > 0 ? "the game would stop at start-up at the first of them"
				          : "the game would start, but without what follows the NUL byte");
		}
	}
}
