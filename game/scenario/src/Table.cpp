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
		// Keeps four significant digits, so 0.123456 prints as 0.1235 and 12346 as 1.235e+04. Two
		// values that differ only beyond that print alike, which is why the code below compares
		// the floats and not their texts.
		std::string Number(float value) { return fmt::format("{:.4g}", value); }

		std::string Who(const std::string& id) { return id.empty() ? "(no shooter)" : id; }

		// The factor is worked out from the unrounded values: 20 before and 30 after give "20 ->
		// 30 (x1.5)". With 0 before there is no factor to show, as the division would give
		// infinity or NaN.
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

		// Builds every row as text first, since a column's width is known only once its longest
		// cell is. The headings are the first row and take part in the measuring, so a column is
		// at least as wide as its heading.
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
			// Five widths for six columns: damage comes last and is not padded, so lines end
			// without trailing spaces. The braces start the widths at zero for std::max.
			std::size_t w[5]{};
			for (const auto& row : rows) {
				w[0] = std::max(w[0], row.number.size());
				w[1] = std::max(w[1], row.name.size());
				w[2] = std::max(w[2], row.who.size());
				w[3] = std::max(w[3], row.node.size());
				w[4] = std::max(w[4], row.rules.size());
			}
			// Each inner {} takes the argument after its value as the width, so every cell must be
			// followed by its own w entry; swapping two arguments shifts the whole row.
			for (const auto& row : rows)
				out << fmt::format("{:>{}}  {:<{}}  {:<{}}  {:<{}}  {:<{}}  {}\n", row.number, w[0], row.name, w[1], row.who,
					w[2], row.node, w[3], row.rules, w[4], row.damage);
		}

		void Line(std::ostream& out, std::string_view label, const std::string& text)
		{
			out << fmt::format("   {:<12} {}\n", label, text);
		}

		// Only the first line carries the label; the rest pass an empty one that is padded the
		// same, so they line up beneath it. An empty list prints nothing, which lets callers hand
		// over lists without checking them.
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

		std::string PointText(const Vec3& p) { return fmt::format("({}, {}, {})", Number(p[0]), Number(p[1]), Number(p[2])); }

		// An entry of the plug-in's queue, by the shot whose impact queued it.
		std::string EntryText(const PendingEntry& entry, std::size_t self)
		{
			// Shot 0 is tested before `self`, because WriteTable passes 0 as `self` for the
			// entries left at the end: an entry of shot 0 must not be called "its own" there. On
			// the lines of shot 3, an entry of shot 2 with multiplier 1.5 reads "the pending hit
			// of shot 2 (x1.5)".
			const auto whose = entry.shot == 0 ? std::string("an entry queued before the first shot")
			                   : entry.shot == self ? std::string("its own pending hit")
			                                        : fmt::format("the pending hit of shot {}", entry.shot);
			return fmt::format("{} (x{})", whose, Number(entry.multiplier));
		}

		// When the plug-in ignored the impact: what the game did with the arrow on its own.
		std::string IgnoredText(const Report& report, const ShotReport& r)
		{
			const auto damage = r.damageAfter == r.damageBefore ? fmt::format("its full {} damage", Number(r.damageAfter))
			                                                    : "damage " + Damage(r);
			const auto arrow = r.bounced ? std::string("bounced off") : "impact result " + ImpactResultName(r.impactResult);
			// The plain wording stands when no earlier shot killed the target, as for an actor
			// that was dead from the start. Otherwise the loop names the shot that did; without a
			// break, the last match in the list wins.
			std::string dead = r.target + " is dead";
			for (const auto& earlier : report.shots)
				if (earlier.number < r.number && earlier.died && earlier.target == r.target)
					dead = fmt::format("{} died at the hit of shot {}", r.target, earlier.number);
			// The reason is compared as text, so this string must stay the same as the one stored
			// in `ignored`; any other reason is quoted as it is.
			const auto why = r.ignored == "the target is dead" ? dead + ", and the plug-in ignores arrows that strike the dead"
			                                                   : "the plug-in ignored the impact (" + r.ignored + ")";
			return fmt::format("nothing the plug-in counts: {}; the game alone handled the arrow ({}) and its hit ({})", why,
				arrow, damage);
		}

		// Whether an applied rule's effect was cast, and why not.
		std::string EffectText(const EffectOutcome& e)
		{
			const auto head = fmt::format("{} of {}", e.name.empty() ? std::string("an effect without an editor ID") : e.name, e.rule);
			// Leaves before the chance and the roll are put into words, since without a name there
			// was nothing to roll for. The kNoName case in the switch below is therefore not
			// reached.
			if (e.result == EffectOutcome::Result::kNoName)
				return head + ": never cast: an EffectChance without its EffectName names nothing";
			// Both numbers are given only when the scaling changed the chance; equal ones print as
			// a single number.
			const auto chance = e.scaledChance == e.chance
			                        ? fmt::format("its chance {}", e.chance)
			                        : fmt::format("its chance {} ({} as written, scaled by the hit against the target's health)",
										  e.scaledChance, e.chance);
			// Stays empty for an effect that could be cast: found, and with no `form` naming some
			// other kind of record. The missing form is tested first, as there is no kind to name
			// then.
			const auto notCastable = !e.found ? std::string("no form has this editor ID")
			                         : !e.form.empty() ? fmt::format("it is {}, not a spell, enchantment or potion", e.form)
			                                           : std::string{};
			// A roll equal to the chance still casts: at chance 30 a roll of 30 passes and 31
			// fails. When the roll failed, a form that could not have been cast anyway is
			// mentioned too, so that raising the chance is not taken for the whole cure.
			switch (e.result) {
			case EffectOutcome::Result::kCast:
				return fmt::format("{}: cast (the roll {} is at most {})", head, e.roll, chance);
			case EffectOutcome::Result::kRollFailed:
				return fmt::format("{}: not cast: the roll {} is above {}{}", head, e.roll, chance,
					notCastable.empty() ? std::string{} : "; besides, " + notCastable);
			case EffectOutcome::Result::kNoForm:
			case EffectOutcome::Result::kNotASpell:
				return fmt::format("{}: not cast: {} (the roll {} was at most {})", head, notCastable, e.roll, chance);
			case EffectOutcome::Result::kNoName:
				break;
			}
			return head;
		}

		// What became of a shot's own entry, when its own hit's lines do not say it.
		std::string EndText(const ShotReport& r)
		{
			// Shot numbers start above 0 here, so 0 means that no hit took the entry, or that it
			// did not expire. When the shot's own hit took it or saw it expire, the text is empty,
			// because PendingLines tells that on the "hit" or "expired" line.
			if (r.takenBy != 0)
				return r.takenBy == r.number ? std::string{} : fmt::format("; the hit of shot {} took it", r.takenBy);
			if (r.expiredAt != 0)
				return r.expiredAt == r.number ? std::string{}
				                               : fmt::format("; no hit took it, and it expired at the hit of shot {}", r.expiredAt);
			return "; no hit took it: still queued at the end";
		}

		// The hand-over to the game's hit: what was queued, what the hit took, what expired.
		void PendingLines(std::ostream& out, const ShotReport& r)
		{
			// The place counts from 0, so the oldest entry, at place 0, prints as "place 1". A
			// shot that is neither queued nor without a shooter gets no "pending" line.
			if (r.pending == Pending::kQueued) {
				auto text = fmt::format("x{} queued for the game's hit (place {} in the queue, oldest first)",
					Number(r.pendingMultiplier), r.pendingPlace + 1);
				text += EndText(r);
				Line(out, "pending", text);
			} else if (r.pending == Pending::kNoShooter) {
				Line(out, "pending",
					fmt::format("none queued: the arrow has no shooter actor, so the game's hit keeps its damage; the "
								"rules' x{} scaled only the damage the plug-in captured, which later rules' chances see",
						Number(r.pendingMultiplier)));
			}
			const bool elsewhere = r.hitPoint != r.point;
			// The "hit" line is printed only when there is something unexpected to tell or the
			// shot is in a volley. A lone hit that lands at the impact point and takes its own
			// entry is left out, as is one that had nothing queued and took nothing. `took` is
			// read only behind `hitTook`, as it describes an entry only then.
			const bool tellHit = elsewhere || r.volley != 0 || (r.hitTook && r.took.shot != r.number) ||
			                     (!r.hitTook && r.pending == Pending::kQueued);
			if (tellHit) {
				auto text = elsewhere ? "lands at " + PointText(r.hitPoint) + ", not at the impact point; " : std::string{};
				text += r.hitTook ? "took " + EntryText(r.took, r.number) : std::string("took no pending hit");
				Line(out, "hit", text);
			}
			std::vector<std::string> texts;
			for (const auto& entry : r.expired)
				texts.push_back(EntryText(entry, r.number) + ", which no hit took, expired");
			Lines(out, "expired", texts);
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
			if (r.volley != 0)
				Line(out, "volley", fmt::format("{}: it strikes with the others before any of their hits", r.volley));
			if (report.timed)
				Line(out, "clock", fmt::format("strikes at {} s, hit processed at {} s", Number(r.strikeTime), Number(r.hitTime)));
			// The speed is the length of the velocity vector: (3, 4, 0) gives the root of 9 + 16 +
			// 0, so 5 units/s.
			Line(out, "flight",
				fmt::format("{} s over {} units at {} units/s, striking ({}, {}, {})", Number(r.time), Number(r.distance),
					Number(std::sqrt(r.velocity[0] * r.velocity[0] + r.velocity[1] * r.velocity[1] + r.velocity[2] * r.velocity[2])),
					Number(r.point[0]), Number(r.point[1]), Number(r.point[2])));
			if (!r.handled) {
				Line(out, "struck", IgnoredText(report, r));
			} else {
				// An empty `reportedNode` means the game named none, so it has to be tested before
				// the comparison with the node that was used.
				std::string how = r.reportedNode.empty()       ? "the node nearest to the point"
				                  : r.reportedNode == r.node ? "reported by the game"
				                                             : "the game reported " + r.reportedNode;
				Line(out, "struck", r.node + " (" + how + ")");
				std::vector<std::string> rules;
				// `ruleMultipliers` runs parallel to `rules`. The index is checked because it may
				// be shorter; a rule past its end is shown without a factor and not read out of
				// bounds.
				for (std::size_t i = 0; i < r.rules.size(); ++i)
					rules.push_back(RuleText(report, r.rules[i]) +
									(i < r.ruleMultipliers.size() ? " x" + Number(r.ruleMultipliers[i]) : std::string{}));
				Line(out, "rules", Joined(rules, "none applied"));
			}
			PendingLines(out, r);
			// From here on the lines are written for ignored shots too, since the game may still
			// have changed damage, health and impact by itself.
			Line(out, "damage",
				Damage(r) + fmt::format("; {}'s health {} -> {}{}", r.target, Number(r.healthBefore), Number(r.healthAfter),
								r.died ? fmt::format(": {} dies", r.target) : std::string{}));
			Line(out, "arrow", r.bounced ? "bounces off (deflected)" : "impact result " + ImpactResultName(r.impactResult));
			// A cleared override is told first, even when an impact remains, because the plain
			// line would hide that the rule's ImpactData had no effect.
			if (!r.impactCleared.empty())
				Line(out, "impact",
					fmt::format("{}; {} cleared the plug-in's impact override (its ImpactData names a form that is not an impact)",
						r.impact.empty() ? "none" : r.impact, r.impactCleared));
			else if (!r.impact.empty())
				Line(out, "impact", r.impact);
			std::vector<std::string> texts;
			for (const auto& cast : r.casts)
				texts.push_back(fmt::format("{}{} cast by {} on {}", cast.spell, cast.name.empty() ? "" : " (" + cast.name + ")",
					cast.caster, cast.target));
			Lines(out, "spells", texts);
			// One vector serves all the lists below. Without the clear before each, the spells
			// would be printed again under "effects" and so on.
			texts.clear();
			for (const auto& effect : r.effects)
				texts.push_back(EffectText(effect));
			Lines(out, "effects", texts);
			texts.clear();
			for (const auto& effect : r.amplified) {
				// Only what changed is listed: a magnitude from 10 to 15 with an equal duration
				// gives "magnitude 10 -> 15" and no word of the duration.
				std::vector<std::string> changes;
				if (effect.magnitudeAfter != effect.magnitudeBefore)
					changes.push_back(fmt::format("magnitude {} -> {}", Number(effect.magnitudeBefore), Number(effect.magnitudeAfter)));
				if (effect.durationAfter != effect.durationBefore)
					changes.push_back(fmt::format("duration {} -> {}", Number(effect.durationBefore), Number(effect.durationAfter)));
				texts.push_back(effect.effect + ": " + Joined(changes, ""));
			}
			Lines(out, "amplified", texts);
			texts.clear();
			// The colour is padded to six hex digits, so 255 prints as #0000FF and not as #FF.
			for (const auto& text : r.floating)
				texts.push_back(fmt::format("{} colour #{:06X} size {} at x {:.3f} y {:.3f}, scale {:g}", Quoted(text.text),
					text.colour, text.size, text.x, text.y, text.scale));
			Lines(out, "floating", texts);
			texts.clear();
			for (const auto& line : r.hud)
				texts.push_back(Quoted(line.text));
			// Added to the same list, so the count of dropped messages is printed even when no HUD
			// line was shown.
			if (r.hudDropped > 0)
				texts.push_back(fmt::format("({} dropped: already queued)", r.hudDropped));
			Lines(out, "HUD", texts);
			texts.clear();
			for (const auto& line : r.console)
				texts.push_back(Quoted(line));
			Lines(out, "console", texts);
			// The assignment replaces the old contents, so no clear is needed, and it copies, so
			// adding the silent sounds leaves the report as it was.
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

	// Writes the scenario's head, the summary of all shots, each shot's details in the report's
	// order and finally the queue's leftovers. It only reads the report, so the same one can be
	// written again.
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
		if (!report.leftPending.empty()) {
			std::vector<std::string> texts;
			// No shot is being described here, so `self` is 0 and each entry is named by its
			// shot's number.
			for (const auto& entry : report.leftPending)
				texts.push_back(EntryText(entry, 0));
			out << "\nStill queued at the end, as no hit took them (the plug-in purges them at the next hit after they expire):\n";
			for (const auto& text : texts)
				out << "   " << text << '\n';
		}
	}
}
