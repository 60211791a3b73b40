// The report as text to read: a summary line per shot, then what each shot ended with, one
// labelled line per thing the game did (things it did not do are left out).
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "scenario/Report.h"

namespace scenario
{
	namespace
	{
		std::string Number(float value) { return fmt::format("{:.4g}", value); }

		std::string Who(const std::string& id) { return id.empty() ? "(no shooter)" : id; }

		std::string Damage(const ShotReport& r)
		{
			auto text = Number(r.damageBefore) + " -> " + Number(r.damageAfter);
			if (r.damageBefore != 0.0F)
				text += " (x" + Number(r.damageAfter / r.damageBefore) + ")";
			return text;
		}

		std::string Joined(const std::vector<std::string>& items, std::string_view none)
		{
			if (items.empty())
				return std::string(none);
			std::string text;
			for (const auto& item : items)
				text += (text.empty() ? "" : ", ") + item;
			return text;
		}

		std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

		void Summary(std::ostream& out, const Report& report)
		{
			struct Row
			{
				std::string number, name, who, node, rules, damage;
			};
			std::vector<Row> rows{ { "#", "shot", "shooter -> target", "node struck", "rules applied", "damage" } };
			for (const auto& r : report.shots)
				rows.push_back({ std::to_string(r.number), r.name, Who(r.shooter) + " -> " + r.target,
					r.handled ? r.node : "(ignored)", Joined(r.rules, "-"), Damage(r) });
			std::size_t w[5]{};
			for (const auto& row : rows) {
				w[0] = std::max(w[0], row.number.size());
				w[1] = std::max(w[1], row.name.size());
				w[2] = std::max(w[2], row.who.size());
				w[3] = std::max(w[3], row.node.size());
				w[4] = std::max(w[4], row.rules.size());
			}
			for (const auto& row : rows)
				out << fmt::format("{:>{}}  {:<{}}  {:<{}}  {:<{}}  {:<{}}  {}\n", row.number, w[0], row.name, w[1], row.who,
					w[2], row.node, w[3], row.rules, w[4], row.damage);
		}

		void Line(std::ostream& out, std::string_view label, const std::string& text)
		{
			out << fmt::format("   {:<12} {}\n", label, text);
		}

		void Lines(std::ostream& out, std::string_view label, const std::vector<std::string>& texts)
		{
			for (std::size_t i = 0; i < texts.size(); ++i)
				Line(out, i == 0 ? label : "", texts[i]);
		}

		std::string RuleText(const Report& report, const std::string& rule)
		{
			const auto line = report.ruleLines.find(rule);
			return line == report.ruleLines.end() ? rule : fmt::format("{} (INI line {})", rule, line->second);
		}

		void Details(std::ostream& out, const Report& report, const ShotReport& r)
		{
			std::vector<std::string> with;
			if (!r.weapon.empty())
				with.push_back(r.weapon);
			if (!r.ammo.empty())
				with.push_back(r.ammo);
			const auto by = with.empty() ? std::string{} : " (" + Joined(with, "") + ")";
			if (r.shooter.empty())
				out << fmt::format("\n{}. {}: an arrow without a shooter{} strikes {}\n", r.number, r.name, by, r.target);
			else
				out << fmt::format("\n{}. {}: {} shoots {}{}\n", r.number, r.name, r.shooter, r.target, by);
			Line(out, "flight",
				fmt::format("{} s over {} units at {} units/s, striking ({}, {}, {})", Number(r.time), Number(r.distance),
					Number(std::sqrt(r.velocity[0] * r.velocity[0] + r.velocity[1] * r.velocity[1] + r.velocity[2] * r.velocity[2])),
					Number(r.point[0]), Number(r.point[1]), Number(r.point[2])));
			if (!r.handled) {
				Line(out, "struck", "nothing: the plug-in ignored the impact (" + r.ignored + ")");
			} else {
				std::string how = r.reportedNode.empty()       ? "the node nearest to the point"
				                  : r.reportedNode == r.node ? "reported by the game"
				                                             : "the game reported " + r.reportedNode;
				Line(out, "struck", r.node + " (" + how + ")");
				std::vector<std::string> rules;
				for (const auto& rule : r.rules)
					rules.push_back(RuleText(report, rule));
				Line(out, "rules", Joined(rules, "none applied"));
			}
			Line(out, "damage",
				Damage(r) + fmt::format("; {}'s health {} -> {}", r.target, Number(r.healthBefore), Number(r.healthAfter)));
			Line(out, "arrow", r.bounced ? "bounces off (deflected)" : "impact result " + ImpactResultName(r.impactResult));
			if (!r.impact.empty())
				Line(out, "impact", r.impact);
			std::vector<std::string> texts;
			for (const auto& cast : r.casts)
				texts.push_back(fmt::format("{}{} cast by {} on {}", cast.spell, cast.name.empty() ? "" : " (" + cast.name + ")",
					cast.caster, cast.target));
			Lines(out, "spells", texts);
			texts.clear();
			for (const auto& effect : r.amplified) {
				std::vector<std::string> changes;
				if (effect.magnitudeAfter != effect.magnitudeBefore)
					changes.push_back(fmt::format("magnitude {} -> {}", Number(effect.magnitudeBefore), Number(effect.magnitudeAfter)));
				if (effect.durationAfter != effect.durationBefore)
					changes.push_back(fmt::format("duration {} -> {}", Number(effect.durationBefore), Number(effect.durationAfter)));
				texts.push_back(effect.effect + ": " + Joined(changes, ""));
			}
			Lines(out, "amplified", texts);
			texts.clear();
			for (const auto& text : r.floating)
				texts.push_back(fmt::format("{} colour #{:06X} size {} at x {:.3f} y {:.3f}, scale {:g}", Quoted(text.text),
					text.colour, text.size, text.x, text.y, text.scale));
			Lines(out, "floating", texts);
			texts.clear();
			for (const auto& line : r.hud)
				texts.push_back(Quoted(line.text));
			if (r.hudDropped > 0)
				texts.push_back(fmt::format("({} dropped: already queued)", r.hudDropped));
			Lines(out, "HUD", texts);
			texts.clear();
			for (const auto& line : r.console)
				texts.push_back(Quoted(line));
			Lines(out, "console", texts);
			texts = r.sounds;
			for (const auto& sound : r.silentSounds)
				texts.push_back(sound + " (silent: no such sound form)");
			Lines(out, "sounds", texts);
			texts.clear();
			for (const auto& award : r.experience)
				texts.push_back(fmt::format("{} +{}", award.skill, Number(award.amount)));
			Lines(out, "experience", texts);
		}
	}

	void WriteTable(std::ostream& out, const Report& report)
	{
		out << "Scenario " << report.scenario << '\n';
		if (!report.description.empty())
			out << report.description << '\n';
		out << "INI " << report.ini << ", seed " << report.seed << '\n';
		for (const auto& line : report.loadConsole)
			out << "At load the console showed: " << Quoted(line) << '\n';
		out << '\n';
		Summary(out, report);
		for (const auto& shot : report.shots)
			Details(out, report, shot);
	}
}
