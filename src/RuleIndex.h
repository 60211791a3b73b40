#pragma once
// The rules as the impact handler walks them, prepared once the game's data is loaded.
//
// The forms the rules name (impact data, effects) are looked up then, "not found" included:
// the game's editor-ID table is complete and fixed by then, so each impact decides exactly what
// a look-up of its own would, without interning a pooled string per impact.
//
// The loop's first test reads only a small record per rule, all of them in one array: a full
// LocationRule is near a kilobyte, and a cold handler would otherwise walk every one of them.
// The record holds the length mask of the rule's pattern, its automaton and which test comes
// next; the full rule is touched only when the pattern matched, or when no automaton answers.

#include <cstdint>
#include <span>
#include <string_view>

#include "pattern/Automaton.h"
#include "Settings.h"

namespace Tarsivel
{
	// What follows the length test.
	enum class NextTest : std::uint32_t
	{
		Never,      // no pattern: the rule never applies
		Automaton,  // the pattern's automaton
		Pattern,    // the rule's Pattern (the backtracker, or a matcher without an automaton)
	};

	struct RuleHead
	{
		const Settings::pattern::Automaton* automaton{ nullptr };  // the pattern's; shared by its copies
		std::uint32_t lengths{ 0 };  // pattern::LengthBit of every name length that may match
		NextTest next{ NextTest::Never };
	};
	static_assert(sizeof(RuleHead) == 16);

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
		switch (head.next) {
		case NextTest::Automaton: return head.automaton->Matches(name);
		case NextTest::Pattern: return rule.Regexp.Matches(name);
		case NextTest::Never: break;
		}
		return false;
	}
}
