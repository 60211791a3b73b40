#pragma once
// The rules as the impact handler walks them, prepared once the game's data is loaded.
//
// The forms the rules name (impact data, effects) are looked up then, "not found" included:
// the game's editor-ID table is complete and fixed by then, so each impact decides exactly what
// a look-up of its own would, without interning a pooled string per impact.
//
// The loop's first test reads only a small record per rule, all of them in one array: a full
// LocationRule is near a kilobyte, and a cold handler would otherwise walk every one of them.
// The record holds the length mask of the rule's pattern and where its automaton starts; the
// full rule is touched only when the pattern matched, or when no automaton answers for it.

#include <cstdint>
#include <span>
#include <string_view>

#include "PatternAutomaton.h"
#include "Settings.h"

namespace Tarsivel
{
	struct RuleHead
	{
		// The automaton's table and byte classes; a null table hands the test to the rule's Pattern.
		const std::uint8_t* classOf{ nullptr };
		const std::uint32_t* table{ nullptr };
		std::uint32_t start{ 0 };
		// pattern::LengthBit of every name length that may match; 0: the rule never applies.
		std::uint32_t lengths{ 0 };
	};
	static_assert(sizeof(RuleHead) == 24);

	// Looks up every rule's forms and builds the heads of Settings::LocationRules. Runs at data
	// load, after the editor-ID map; again whenever the rules are replaced (tests do).
	void PrepareRules();

	// Looks up the forms one rule names: its ImpactData's form, and each effect's when castable.
	void ResolveRuleForms(Settings::LocationRule& rule);

	// One head per rule, in rule order; empty when the rules were replaced since PrepareRules,
	// so that no head outlives the pattern it points into.
	[[nodiscard]] std::span<const RuleHead> RuleHeads() noexcept;

	// Whether the rule's pattern matches `name`; the rule itself is read only without an automaton.
	[[nodiscard]] inline bool PatternMatches(const RuleHead& head, const Settings::LocationRule& rule,
		std::string_view name) noexcept
	{
		if ((head.lengths & Settings::pattern::LengthBit(name.size())) == 0)
			return false;
		if (head.table)
			return Settings::pattern::AutomatonView{ head.classOf, head.table, head.start }.Matches(name);
		return rule.Regexp.Matches(name);
	}
}
