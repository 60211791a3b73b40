// The INI check: the plug-in's parser with no limit on the errors it collects.
#include "scenario/Check.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "PatternBacktrack.h"
#include "Settings.h"

namespace scenario
{
	namespace
	{
		// Every pattern of the loaded settings that its matcher may give up on, in file order
		// within each section.
		std::vector<PatternWarning> RiskyPatterns(const Settings::IniLines& lines)
		{
			std::vector<PatternWarning> warnings;
			const auto add = [&](const std::string& section, const char* key, const Settings::Pattern& pattern,
								 std::size_t occurrence = 0) {
				if (const auto why = pattern.Risk())
					warnings.push_back(
						PatternWarning{ section, key, Settings::LineOf(lines, section, key, occurrence), pattern.text(), *why });
			};
			const auto addAll = [&](const std::string& section, const char* key, const std::vector<Settings::Pattern>& patterns) {
				for (std::size_t i = 0; i < patterns.size(); ++i)
					add(section, key, patterns[i], i);
			};
			add("Settings", "LocationExclude", Settings::LocationExclude);
			add("Settings", "PlayerNodeInclude", Settings::PlayerNodeInclude);
			for (const auto& rule : Settings::LocationRules) {
				add(rule.name, "Regexp", rule.Regexp);
				add(rule.name, "EditorID", rule.target.EditorID);
				add(rule.name, "ShooterEditorID", rule.shooter.EditorID);
				addAll(rule.name, "RaceInclude", rule.target.RaceInclude);
				addAll(rule.name, "RaceExclude", rule.target.RaceExclude);
				addAll(rule.name, "ShooterRaceInclude", rule.shooter.RaceInclude);
				addAll(rule.name, "ShooterRaceExclude", rule.shooter.RaceExclude);
			}
			return warnings;
		}
	}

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
		// What the game only warns of is a mistake all the same, listed after what stops it.
		check.errors.insert(check.errors.end(), std::make_move_iterator(sink.warnings.begin()),
			std::make_move_iterator(sink.warnings.end()));
		const auto lines = Settings::IndexIniLines(text);
		for (const auto& rule : Settings::LocationRules) {
			check.rules.push_back(rule.name);
			check.ruleLines[rule.name] = Settings::LineOf(lines, rule.name);
		}
		if (check.errors.empty())
			check.warnings = RiskyPatterns(lines);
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
		for (const auto& warning : check.warnings) {
			std::string where = path.string();
			if (warning.line > 0)
				where += fmt::format(":{}", warning.line);
			out << fmt::format(
				"{}: warning: [{}] {}: the pattern {} may be slow to match: {}, next to a back-reference or "
				"look-ahead. A hit gives up on it after {} steps, and it then counts as no match there.\n",
				where, warning.section, warning.key, warning.pattern, warning.why, Settings::pattern::kStepBudget);
		}
		if (check.errors.empty()) {
			std::string rules;
			for (const auto& rule : check.rules)
				rules += (rules.empty() ? "" : ", ") + rule;
			const auto warned = check.warnings.empty() ? std::string{} :
				fmt::format(" ({} warning{})", check.warnings.size(), check.warnings.size() == 1 ? "" : "s");
			out << fmt::format("{}: no errors{}; {} location rule{}{}{}\n", path.string(), warned, check.rules.size(),
				check.rules.size() == 1 ? "" : "s", check.rules.empty() ? "" : ", tried in this order: ", rules);
		} else {
			const auto has = [&](Settings::ErrorKind kind) {
				return std::any_of(check.errors.begin(), check.errors.end(),
					[&](const Settings::ConfigError& error) { return error.kind == kind; });
			};
			const auto fatal = std::count_if(check.errors.begin(), check.errors.end(), [](const Settings::ConfigError& error) {
				return error.kind != Settings::ErrorKind::NulByte && error.kind != Settings::ErrorKind::NonFiniteMultiplier;
			});
			std::string without;
			if (has(Settings::ErrorKind::NulByte))
				without = "what follows the NUL byte";
			if (has(Settings::ErrorKind::NonFiniteMultiplier))
				without += std::string(without.empty() ? "" : " and ") + "the locations whose multiplier is beyond a float";
			out << fmt::format("{} error{}; {}.\n", check.errors.size(), check.errors.size() == 1 ? "" : "s",
				fatal > 0 ? std::string("the game would stop at start-up at the first of them")
				          : "the game would start, but without " + without);
		}
	}
}
