// What became of each effect of an applied rule: the plug-in's line gives its roll, the rule its
// place among the rule's effects, and the world what its editor ID names.
#include <algorithm>

#include "LocationEffects.h"
#include "scenario/Play.h"

namespace scenario
{
	namespace
	{
		// Folds only A to Z, independent of the locale; other bytes must match exactly. The sizes
		// are compared first because std::equal with three iterators would read past a shorter b.
		bool SameName(std::string_view a, std::string_view b)
		{
			const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
			return a.size() == b.size() &&
			       std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
		}

		// The game keeps one form per editor ID, its letter case ignored.
		const RE::TESForm* FormNamed(const World& world, std::string_view editorID)
		{
			for (const auto& [form, name] : world.editorIDs)
				if (SameName(name, editorID))
					return form;
			return nullptr;
		}

		// Words for a form that an effect names but that cannot be cast; Explain asks only in that
		// case.
		std::string KindOf(const RE::TESForm& form)
		{
			switch (form.GetFormType()) {
			case RE::FormType::Scroll: return "a scroll";
			case RE::FormType::Ingredient: return "an ingredient";
			case RE::FormType::MagicEffect: return "a magic effect";
			case RE::FormType::Armor: return "armour";
			case RE::FormType::Weapon: return "a weapon";
			case RE::FormType::Ammo: return "ammunition";
			case RE::FormType::Race: return "a race";
			case RE::FormType::Perk: return "a perk";
			case RE::FormType::Keyword: return "a keyword";
			case RE::FormType::Impact: return "an impact";
			case RE::FormType::SoundRecord: return "a sound";
			case RE::FormType::NPC: return "an actor's record";
			default: return "a form of another kind";
			}
		}

		// Takes the shot's rules in the order they were applied, finds each by name among the
		// parsed rules, and pairs its effects with the rolls. A rule not found there adds no
		// outcomes.
		void Explain(ShotReport& shot, const World& world, const std::vector<Settings::LocationRule>& rules)
		{
			for (std::size_t i = 0; i < shot.rules.size(); ++i) {
				const auto rule = std::find_if(rules.begin(), rules.end(), [&](const auto& r) { return r.name == shot.rules[i]; });
				if (rule == rules.end())
					continue;
				// This position only moves forward, so an effect listed twice gets its own roll
				// each time: for effects A, B, A with rolls A 10, B 50, A 80, the first A takes 10
				// and the last one 80.
				auto roll = shot.rolls.begin();
				for (const auto& effect : rule->effects) {
					EffectOutcome outcome;
					outcome.rule = rule->name;
					outcome.name = effect.name;
					outcome.chance = effect.chance;
					if (effect.name.empty()) {
						shot.effects.push_back(std::move(outcome));  // never rolled
						continue;
					}
					// A roll's rule number is an index into shot.rules, hence the comparison with
					// i and not with a place in `rules`.
					roll = std::find_if(roll, shot.rolls.end(), [&](const EffectRoll& r) { return r.rule == i && r.name == effect.name; });
					// Leaves only this rule's effects; outcomes already added stay, and the next
					// rule starts afresh.
					if (roll == shot.rolls.end())
						break;  // the plug-in's lines and this process's rules disagree: say nothing more
					outcome.rolled = true;
					outcome.roll = roll->roll;
					outcome.scaledChance = roll->chance;
					++roll;
					const auto* form = FormNamed(world, effect.name);
					outcome.found = form != nullptr;
					const bool castable = form && Tarsivel::IsCastable(*form);
					if (form && !castable)
						outcome.form = KindOf(*form);
					// The first reason that applies wins. A roll of 60 against a chance of 50 has
					// failed even if no form has the name, which `found` still tells; a roll of
					// exactly 50 passes.
					outcome.result = outcome.roll > outcome.scaledChance ? EffectOutcome::Result::kRollFailed
					                 : !form                            ? EffectOutcome::Result::kNoForm
					                 : !castable                        ? EffectOutcome::Result::kNotASpell
					                                                    : EffectOutcome::Result::kCast;
					shot.effects.push_back(std::move(outcome));
				}
			}
		}
	}

	// Appends to each shot's effects without clearing them, so a second call on the same report
	// would list every outcome twice.
	void ExplainEffects(Report& report, const World& world, const std::vector<Settings::LocationRule>& rules)
	{
		for (auto& shot : report.shots)
			Explain(shot, world, rules);
	}
}
