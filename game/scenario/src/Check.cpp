// The INI check: the plug-in's parser with no limit on the errors it collects, then the
// warnings of the text and of the rules it built.
#include "scenario/Check.h"

#include <algorithm>
#include <iterator>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Settings.h"
#include "SettingsInternal.h"
#include "host/ExitCodes.h"

#include "IniLint.h"
#include "IniText.h"
#include "RuleLint.h"

namespace scenario
{
	std::size_t IniCheck::Count(Severity severity) const
	{
		return static_cast<std::size_t>(
			std::count_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.severity == severity; }));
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

		const auto scanned = detail::ScanIni(text);
		std::set<std::size_t> errorLines;
		bool readOn = true;  // the game reads past the version gate
		for (const auto& error : check.errors) {
			errorLines.insert(error.line);
			readOn = readOn && error.kind != Settings::ErrorKind::OldVersion;
			check.findings.push_back(
				Finding{ Severity::kError, error.line, error.section, error.key, error.message, detail::ErrorHint(error, scanned) });
		}
		auto warnings = detail::TextWarnings(scanned, errorLines);
		if (readOn) {
			auto rules = detail::RuleWarnings(lines);
			warnings.insert(warnings.end(), std::make_move_iterator(rules.begin()), std::make_move_iterator(rules.end()));
		}
		check.findings.insert(check.findings.end(), std::make_move_iterator(warnings.begin()),
			std::make_move_iterator(warnings.end()));
		// By line; at one line the error first. A finding of the file as a whole goes last.
		std::stable_sort(check.findings.begin(), check.findings.end(), [](const Finding& a, const Finding& b) {
			const auto lineA = a.line == 0 ? std::size_t(-1) : a.line;
			const auto lineB = b.line == 0 ? std::size_t(-1) : b.line;
			return lineA != lineB ? lineA < lineB : a.severity < b.severity;
		});
		return check;
	}

	int CheckExitCode(const IniCheck& check, bool strict)
	{
		const auto warnings = check.Count(Severity::kWarning);
		if (check.Count(Severity::kError) > 0 || (strict && warnings > 0))
			return host::kExitIniErrors;
		return warnings > 0 ? host::kExitWarnings : host::kExitOk;
	}

	namespace
	{
		std::string Plural(std::size_t n, std::string_view word)
		{
			return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s");
		}

		// The order in full for a file a reader can follow; past that its start, and the count
		// of the rest, which --json lists.
		std::string RuleOrder(const IniCheck& check)
		{
			constexpr std::size_t kMostNamed = 40;
			const auto named = std::min(check.rules.size(), kMostNamed);
			std::string rules;
			for (std::size_t i = 0; i < named; ++i)
				rules.append(i == 0 ? "" : ", ").append(check.rules[i]);
			if (named < check.rules.size())
				rules += fmt::format(" and {} more (--json lists them all)", check.rules.size() - named);
			return fmt::format("{}{}{}", Plural(check.rules.size(), "location rule"),
				check.rules.empty() ? "" : ", tried in this order: ", rules);
		}
	}

	void WriteCheck(std::ostream& out, const std::filesystem::path& path, const IniCheck& check, bool strict)
	{
		for (const auto& finding : check.findings) {
			std::string where = path.string();
			if (finding.line > 0)
				where += fmt::format(":{}", finding.line);
			// The section and the key, unless the text begins by naming them.
			std::string context;
			const auto names = [&](const std::string& name) {
				return finding.text.starts_with(name) &&
				       (finding.text.size() == name.size() || finding.text[name.size()] == ' ' || finding.text[name.size()] == ':');
			};
			if (!finding.section.empty() && !(finding.key.empty() && names("[" + finding.section + "]")))
				context += "[" + finding.section + "] ";
			if (!finding.key.empty() && !names(finding.key))
				context += finding.key + ": ";
			// A pattern error's second line is the compiler's own explanation.
			std::string text = finding.text;
			for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 5))
				text.replace(at, 1, "\n    ");
			if (!finding.hint.empty())
				text += "\n    " + finding.hint;
			out << where << ": " << (finding.severity == Severity::kWarning ? "warning: " : "") << context << text << '\n';
		}
		const auto errors = check.Count(Severity::kError);
		const auto warnings = check.Count(Severity::kWarning);
		const auto counts = fmt::format("{}, {}", Plural(errors, "error"), Plural(warnings, "warning"));
		const auto strictly = strict && warnings > 0 ? " (--strict: the warnings count as errors)" : "";
		if (errors == 0) {
			const auto reading = warnings == 0 ? "" : "; the game would start and read the file as the warnings say";
			out << fmt::format("{}: {}{}{}; {}\n", path.string(), counts, strictly, reading, RuleOrder(check));
			return;
		}
		// The errors the game only warns of: it starts without what they name.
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
		out << fmt::format("{}: {}{}; {}.\n", path.string(), counts, strictly,
			fatal > 0 ? std::string("the game would stop at start-up at the first error") : "the game would start, but without " + without);
	}

	void WriteCheckJson(std::ostream& out, const std::filesystem::path& path, const IniCheck& check, bool strict)
	{
		auto findings = nlohmann::ordered_json::array();
		for (const auto& finding : check.findings) {
			nlohmann::ordered_json item;
			item["line"] = finding.line;
			item["section"] = finding.section.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(finding.section);
			item["key"] = finding.key.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(finding.key);
			item["severity"] = finding.severity == Severity::kError ? "error" : "warning";
			item["text"] = finding.text;
			item["hint"] = finding.hint.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(finding.hint);
			findings.push_back(std::move(item));
		}
		nlohmann::ordered_json report;
		report["file"] = path.string();
		report["errors"] = check.Count(Severity::kError);
		report["warnings"] = check.Count(Severity::kWarning);
		report["strict"] = strict;
		report["rules"] = check.rules;
		report["findings"] = std::move(findings);
		// Texts are the file's bytes, which need not be UTF-8.
		out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
	}
}
