// The built rules' warnings.
#include "RuleLint.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "pattern/Backtracker.h"
#include "scenario/Skeleton.h"
#include "Settings.h"

namespace scenario::detail
{
	namespace
	{
		Finding Warning(std::size_t line, std::string section, std::string key, std::string text)
		{
			return Finding{ Severity::kWarning, line, std::move(section), std::move(key), std::move(text), {} };
		}

		// Every pattern of the loaded settings that its matcher may give up on, in file order
		// within each section.
		void RiskyPatterns(const Settings::IniLines& lines, std::vector<Finding>& out)
		{
			const auto add = [&](const std::string& section, const char* key, const Settings::Pattern& pattern,
								 std::size_t occurrence = 0) {
				if (const auto why = pattern.Risk())
					out.push_back(Warning(Settings::LineOf(lines, section, key, occurrence), section, key,
						fmt::format("the pattern {} may be slow to match: {}, next to a back-reference or look-ahead. A hit "
									"gives up on it after {} steps, and it then counts as no match there",
							pattern.text(), *why, Settings::pattern::kStepBudget)));
			};
			const auto addAll = [&](const std::string& section, const char* key, const std::vector<Settings::Pattern>& patterns) {
				for (std::size_t i = 0; i < patterns.size(); ++i)
					add(section, key, patterns[i], i);
			};
			add("Settings", "LocationExclude", Settings::Options.LocationExclude);
			add("Settings", "PlayerNodeInclude", Settings::Options.PlayerNodeInclude);
			for (const auto& rule : Settings::LocationRules) {
				add(rule.name, "Regexp", rule.Regexp);
				add(rule.name, "EditorID", rule.target.EditorID);
				add(rule.name, "ShooterEditorID", rule.shooter.EditorID);
				addAll(rule.name, "RaceInclude", rule.target.RaceInclude);
				addAll(rule.name, "RaceExclude", rule.target.RaceExclude);
				addAll(rule.name, "ShooterRaceInclude", rule.shooter.RaceInclude);
				addAll(rule.name, "ShooterRaceExclude", rule.shooter.RaceExclude);
			}
		}

		std::string EscapedPattern(std::string_view text)
		{
			std::string out;
			for (const char c : text) {
				if (std::string_view{ "\\^$.|?*+()[]{}" }.find(c) != std::string_view::npos)
					out += '\\';
				out += c;
			}
			return out;
		}

		// A rule that can never apply: no pattern, or one that no humanoid node matches.
		void RulesThatCannotApply(const Settings::IniLines& lines, std::vector<Finding>& out)
		{
			for (const auto& rule : Settings::LocationRules) {
				const auto regexpLine = Settings::LineOf(lines, rule.name, "Regexp");
				if (rule.Regexp.empty()) {
					out.push_back(regexpLine ? Warning(regexpLine, rule.name, "Regexp", "Regexp is empty, so this rule never applies")
					                         : Warning(Settings::LineOf(lines, rule.name), rule.name, "",
												   fmt::format("[{}] has no Regexp, so this rule never applies", rule.name)));
					continue;
				}
				// A pattern the matcher may give up on is warned of as such.
				if (rule.Regexp.Risk())
					continue;
				bool matches = false;
				std::string near;
				for (const auto& node : HumanoidSkeleton()) {
					if (node.leaf)
						continue;
					matches = matches || rule.Regexp.Matches(node.name);
					if (near.empty() && node.name.find(rule.Regexp.text()) != std::string::npos)
						near = node.name;
				}
				if (matches)
					continue;
				const auto hint = near.empty() ? std::string{}
				                               : fmt::format(" (a pattern matches a whole name: {} matches {})",
												   EscapedPattern(near), near);
				out.push_back(Warning(regexpLine, rule.name, "Regexp",
					fmt::format("the pattern {} matches no humanoid node (`tarsivel-sim nodes` lists them), so this rule "
								"applies only to a creature with a node it matches{}",
						rule.Regexp.text(), hint)));
			}
		}

		// Rules apply one after another while each has Continue, and their multipliers multiply.
		// The largest product that rules in order can reach, at each rule, in powers of ten; the
		// first rule where it passes a float's largest value is warned of, with the rules that
		// lead there.
		void ProductsPastAFloat(const Settings::IniLines& lines, std::vector<Finding>& out)
		{
			const auto& rules = Settings::LocationRules;
			const double limit = std::log10(static_cast<double>(std::numeric_limits<float>::max()));
			std::vector<double> best(rules.size(), 0.0);  // log10 of the largest |product| ending at the rule
			std::vector<std::ptrdiff_t> from(rules.size(), -1);
			double bestContinued = 0.0;  // the largest product that a later rule may extend (1 when none)
			std::ptrdiff_t bestContinuedAt = -1;
			for (std::size_t i = 0; i < rules.size(); ++i) {
				const double m = std::fabs(static_cast<double>(rules[i].Multiplier));
				if (!std::isfinite(m) || m == 0.0 || rules[i].Regexp.empty())
					continue;  // a multiplier that is not finite is an error of its own
				best[i] = std::log10(m) + bestContinued;
				from[i] = bestContinuedAt;
				if (best[i] > limit) {
					std::string chain;
					for (auto at = static_cast<std::ptrdiff_t>(i); at >= 0; at = from[static_cast<std::size_t>(at)]) {
						const auto& r = rules[static_cast<std::size_t>(at)];
						chain = fmt::format("{} x{:g}{}", r.name, r.Multiplier, chain.empty() ? "" : ", then " + chain);
					}
					out.push_back(Warning(Settings::LineOf(lines, rules[i].name, "Multiplier"), rules[i].name, "Multiplier",
						fmt::format("when the rules {} apply to one hit (each before the last has Continue), the damage is "
									"multiplied by about 1e{:.0f}, more than a float holds (about 3.4e38): the hit's damage "
									"becomes infinite",
							chain, best[i])));
					return;
				}
				if (rules[i].Continue && best[i] > bestContinued) {
					bestContinued = best[i];
					bestContinuedAt = static_cast<std::ptrdiff_t>(i);
				}
			}
		}
	}

	std::vector<Finding> RuleWarnings(const Settings::IniLines& lines)
	{
		std::vector<Finding> out;
		RulesThatCannotApply(lines, out);
		ProductsPastAFloat(lines, out);
		RiskyPatterns(lines, out);
		return out;
	}
}
