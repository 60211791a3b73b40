// The rules' forms and heads, prepared at data load.

#include "RuleIndex.h"

#include <vector>

#include "FormEditorIDMap.h"
#include "LocationEffects.h"

namespace Tarsivel
{
	namespace
	{
		// Parallel to Settings::LocationRules: the head at index i belongs to the rule at index i.
		std::vector<RuleHead> Heads;
		// The rules the heads were built for: a replaced vector no longer has both.
		const Settings::LocationRule* PreparedData = nullptr;
		std::size_t PreparedSize = 0;

		// Without a pattern the length mask is 0, so the length test already rejects every name.
		// Without an automaton every bit is set, so the length rejects nothing and the pattern
		// itself decides.
		RuleHead HeadOf(const Settings::LocationRule& rule)
		{
			if (rule.Regexp.empty())
				return {};
			if (const auto* automaton = rule.Regexp.automaton())
				return { automaton, automaton->Lengths(), NextTest::Automaton };
			return { nullptr, Settings::pattern::kAnyLength, NextTest::Pattern };
		}
	}

	void ResolveRuleForms(Settings::LocationRule& rule)
	{
		rule.impactForm = rule.ImpactData.empty() ? nullptr : LookupFormByEditorID(rule.ImpactData);
		for (auto& effect : rule.effects) {
			auto* form = effect.name.empty() ? nullptr : LookupFormByEditorID(effect.name);
			// A form that is not castable leaves the effect null, just like a name that was not
			// found.
			effect.item = form && IsCastable(*form) ? RE::MagicItem::From(form) : nullptr;
		}
	}

	void PrepareRules()
	{
		Heads.clear();
		Heads.reserve(Settings::LocationRules.size());
		for (auto& rule : Settings::LocationRules) {
			ResolveRuleForms(rule);
			Heads.push_back(HeadOf(rule));
		}
		// Recorded last, once there is one head per rule; RuleHeads only compares this pointer and
		// never reads through it.
		PreparedData = Settings::LocationRules.data();
		PreparedSize = Settings::LocationRules.size();
	}

	std::span<const RuleHead> RuleHeads() noexcept
	{
		if (PreparedData != Settings::LocationRules.data() || PreparedSize != Settings::LocationRules.size())
			return {};
		return Heads;
	}
}
