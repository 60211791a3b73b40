// Rule conditions: the keyword-line grammar, and the test of a condition block
// against an actor and a projectile.
//
// The test runs for every candidate rule on every hit, so it allocates nothing:
// game lists are walked in place and the filters still pending are a bit mask
// (lines with more than 64 filters of one type are taken 64 at a time, which
// gives the same answer because each filter is satisfied on its own).

#include "SettingsConditions.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "EditorIDMap.h"
#include "SKSE/Fatal.h"
#include "SettingsIni.h"

namespace Settings
{
	namespace
	{

		// Folds only A to Z, with no locale involved; bytes of non-ASCII characters pass through
		// unchanged.
		[[nodiscard]] char Lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

		// Same length, equal without regard to (ASCII) case.
		[[nodiscard]] bool KeywordEquals(std::string_view keyword, std::string_view term) noexcept
		{
			if (keyword.size() != term.size())
				return false;
			for (std::size_t i = 0; i < term.size(); ++i)
				if (Lower(keyword[i]) != Lower(term[i]))
					return false;
			return true;
		}

		// A null form counts as having no keywords, so plain terms fail on it and negated ones
		// hold.
		[[nodiscard]] bool HasKeyword(const RE::BGSKeywordForm* form, std::string_view term) noexcept
		{
			if (!form)
				return false;
			bool found = false;
			// The callback returns nothing, so it cannot end the walk; once `found` is set, the
			// `||` skips the remaining comparisons.
			form->ForEachKeyword([&](const RE::BGSKeyword& kw) {
				found = found || KeywordEquals(kw.GetFormEditorID(), term);
			});
			return found;
		}

		// Every term holds on `form` (a negated term when the keyword is absent).
		[[nodiscard]] bool TermsHold(const StringFilter& filter, const RE::BGSKeywordForm* form) noexcept
		{
			// Presence equal to `negated` is the failing case: a plain term that is absent (false
			// == false) or a negated one that is present (true == true).
			for (const auto& term : filter.terms)
				if (HasKeyword(form, term.text) == term.negated)
					return false;
			return true;
		}

		// Each filter of `type` must be satisfied by one item of `forEachItem`, which
		// calls its argument with each item's keyword form. Filters are taken in
		// chunks of 64; the walk stops doing work once the chunk is satisfied.
		template <class ForEachItem>
		[[nodiscard]] bool EachFilterMetByOneItem(const StringFilterList& line, FilterType type, ForEachItem&& forEachItem)
		{
			const auto& filters = line.filters;
			for (std::size_t base = 0; base < filters.size(); base += 64) {
				// Capping the count at 64 keeps every shift below the width of the mask. With 70
				// filters the chunks hold 64 and then 6.
				const std::size_t count = std::min<std::size_t>(64, filters.size() - base);
				std::uint64_t pending = 0;
				for (std::size_t i = 0; i < count; ++i)
					if (filters[base + i].type == type)
						pending |= std::uint64_t{ 1 } << i;
				// A chunk without filters of this type needs no walk over the items.
				if (!pending)
					continue;
				forEachItem([&](const RE::BGSKeywordForm* form) {
					// `rest` is a snapshot, so bits can be cleared in `pending` while looping;
					// `rest &= rest - 1` drops the lowest set bit. For filters E, W, E the mask
					// starts as 0b101, and an item that meets only the third leaves 0b001.
					for (std::uint64_t rest = pending; rest; rest &= rest - 1) {
						const auto i = static_cast<std::size_t>(__builtin_ctzll(rest));
						if (TermsHold(filters[base + i], form))
							pending &= ~(std::uint64_t{ 1 } << i);
					}
				});
				// Items are walked afresh for each chunk, so a filter still pending here has been
				// tried on all of them.
				if (pending)
					return false;
			}
			return true;
		}
	}

	FilterResult TryCreateFilterFromString(std::string_view text)
	{
		FilterResult r;
		const auto pieces = Split(text, ":");
		// Exactly two pieces are needed: "A:b:c" splits into three and is reported as 2 colons
		// found.
		if (pieces.size() != 2) {
			r.error = ValueError{ ErrorKind::KeywordFormat,
				fmt::format("Invalid keyword format. Expecting 1 of ':' but found {}. ({})", pieces.size() - 1, text) };
			return r;
		}
		const auto& type = pieces[0];
		// The letter is compared exactly, so a lower-case "a" is an unknown type, although keyword
		// names ignore case.
		if (type == "A")
			r.filter.type = FilterType::Actor;
		else if (type == "E")
			r.filter.type = FilterType::Armor;
		else if (type == "M")
			r.filter.type = FilterType::MagicEffect;
		else if (type == "W")
			r.filter.type = FilterType::Weapon;
		else {
			r.error = ValueError{ ErrorKind::KeywordType, fmt::format("Unknown keyword type: {}.", type) };
			return r;
		}
		// The '+' is escaped because the separator is a pattern. "E:Foo+-Bar" becomes one filter
		// with the term Foo and the negated term Bar, both to be met by the same worn item.
		for (auto& piece : Split(pieces[1], "\\+")) {
			std::string_view t = piece;
			FilterTerm term;
			if (!t.empty() && t.front() == '-') {
				term.negated = true;
				t.remove_prefix(1);
			}
			term.text = detail::Trim(t, kBlanks);
			r.filter.terms.push_back(std::move(term));
		}
		return r;
	}

	StringFilter CreateFilterFromString(std::string_view text)
	{
		auto r = TryCreateFilterFromString(text);
		if (r.error)
			SKSE::stl::report_and_fail(r.error->message);
		// A member of a local is not moved implicitly on return; without the move the terms would
		// be copied.
		return std::move(r.filter);
	}

	std::optional<ValueError> TryAppendFilterList(std::vector<StringFilterList>& list, std::string_view line)
	{
		StringFilterList filters;
		// Filters are built up in a local list, so an error in a later piece leaves `list`
		// untouched.
		for (const auto& piece : Split(line, "[\\s,]+")) {
			auto r = TryCreateFilterFromString(piece);
			if (r.error)
				return std::move(r.error);
			// Has() reads only this mask, and the tests below pass early when their bit is clear,
			// so it must be kept in step with `filters`. A line with an A and a W filter gets
			// 0b1001.
			filters.typeMask |= 1U << static_cast<std::uint32_t>(r.filter.type);
			filters.filters.push_back(std::move(r.filter));
		}
		list.push_back(std::move(filters));
		return std::nullopt;
	}

	void AppendFilterList(std::vector<StringFilterList>& list, std::string_view line)
	{
		if (auto error = TryAppendFilterList(list, line))
			SKSE::stl::report_and_fail(error->message);
	}

	// Unlike the armour test, this pools the keywords of the base record and the race: a plain
	// term may be met by either, a negated one needs both to lack it. A null actor fails as soon
	// as the line has an A filter, even a negated one.
	bool StringFilterList::ActorHasKeywords(const RE::Actor* actor) const
	{
		if (!Has(FilterType::Actor))
			return true;
		if (!actor)
			return false;
		const auto* npc = actor->GetActorBase();
		const auto* race = npc ? npc->GetRace() : nullptr;
		const auto* npcKeywords = npc ? &npc->keywordForm : nullptr;
		const auto* raceKeywords = race ? &race->keywordForm : nullptr;
		for (const auto& filter : filters) {
			if (filter.type != FilterType::Actor)
				continue;
			for (const auto& term : filter.terms) {
				const bool has = HasKeyword(npcKeywords, term.text) || HasKeyword(raceKeywords, term.text);
				if (has == term.negated)
					return false;
			}
		}
		return true;
	}

	// Different filters may be met by different worn items, but all terms of one filter must hold
	// on a single item. A filter of just "-Foo" therefore means that some worn armour lacks Foo,
	// not that none has it, and it fails when no armour is worn.
	bool StringFilterList::ArmorHasKeywords(const RE::Actor* actor) const
	{
		if (!Has(FilterType::Armor))
			return true;
		if (!actor)
			return false;
		return EachFilterMetByOneItem(*this, FilterType::Armor, [&](auto&& visit) {
			actor->ForEachInventoryEntry([&](const RE::InventoryEntryData& entry) {
				if (entry.countDelta <= 0 || !entry.object || !entry.IsWorn())
					return;
				if (const auto* armor = entry.object->As<RE::TESObjectARMO>())
					visit(&armor->keywordForm);
			});
		});
	}

	// Works like the armour test with active effects as the items. A missing effect list visits
	// nothing, so the pending filters stay unmet and the line fails.
	bool StringFilterList::MagicEffectsHaveKeywords(const RE::Actor* actor) const
	{
		if (!Has(FilterType::MagicEffect))
			return true;
		if (!actor)
			return false;
		return EachFilterMetByOneItem(*this, FilterType::MagicEffect, [&](auto&& visit) {
			const auto* effects = actor->GetActiveEffectList();
			if (!effects)
				return;
			effects->ForEach([&](const RE::ActiveEffect* effect) {
				if (effect->IsInactive())
					return;
				if (const auto* base = effect->GetBaseObject())
					visit(&base->keywordForm);
			});
		});
	}

	// The projectile is checked before the type mask, so without one no keyword line matches,
	// whatever its filters: a non-empty KeywordInclude then fails and KeywordExclude rules nothing
	// out.
	bool StringFilterList::WeaponHasKeywords(const RE::Projectile* projectile) const
	{
		if (!projectile)
			return false;
		if (!Has(FilterType::Weapon))
			return true;
		const auto* weapon = projectile->weaponSource();
		const auto* ammo = projectile->ammoSource();
		if (!weapon || !ammo)
			return false;
		// One of the two records must meet the whole filter: for "W:Foo+Bar", Foo on the weapon
		// and Bar on the ammunition is not enough.
		for (const auto& filter : filters)
			if (filter.type == FilterType::Weapon && !TermsHold(filter, &weapon->keywordForm) &&
				!TermsHold(filter, &ammo->keywordForm))
				return false;
		return true;
	}

	bool StringFilterList::Matches(const RE::Actor* actor, const RE::Projectile* projectile) const
	{
		// Cheapest first; the parts are independent. The inventory walk goes last.
		return WeaponHasKeywords(projectile) && ActorHasKeywords(actor) && MagicEffectsHaveKeywords(actor) &&
		       ArmorHasKeywords(actor);
	}

	// Every condition that is set must pass. Keyword lines are alternatives to each other, while
	// the filters within one line must all hold.
	bool ActorConditions::Matches(const RE::Actor* actor, const RE::Projectile* projectile,
		const Tarsivel::EditorIDMap* editorIDs) const
	{
		const auto holds = [&](const StringFilterList& line) { return line.Matches(actor, projectile); };
		// none_of is true for an empty list, so the emptiness check is what lets a block without
		// include lines pass.
		if (!KeywordInclude.empty() && std::none_of(KeywordInclude.begin(), KeywordInclude.end(), holds))
			return false;
		if (std::any_of(KeywordExclude.begin(), KeywordExclude.end(), holds))
			return false;

		const auto* npc = actor ? actor->GetActorBase() : nullptr;
		const auto* race = npc ? npc->GetRace() : nullptr;
		// An actor without a race is tested under the empty name, which a pattern may still match.
		const std::string_view raceID = race ? race->GetFormEditorID() : "";
		const auto matchesRace = [&](const Pattern& p) { return p.Matches(raceID); };
		// A null actor fails any RaceInclude but is never ruled out by RaceExclude.
		if (!RaceInclude.empty() && (!actor || std::none_of(RaceInclude.begin(), RaceInclude.end(), matchesRace)))
			return false;
		if (actor && std::any_of(RaceExclude.begin(), RaceExclude.end(), matchesRace))
			return false;

		// With a sex set, a missing base record fails, as does any value other than 0 or 1.
		if (Sex != -1 && (!npc || Sex != (npc->IsFemale() ? 1 : 0)))
			return false;

		if (!EditorID.empty()) {
			if (!editorIDs || !npc)
				return false;
			// GetRootFaceNPC only reads, but the game declares it non-const.
			auto* root = const_cast<RE::TESNPC*>(npc)->GetRootFaceNPC();
			// The pattern sees the editor ID found for the root record, which need not be that of
			// `npc` itself.
			if (!EditorID.Matches(editorIDs->Find(root->GetFormID())))
				return false;
		}

		// The ammunition is fetched only if AmmoType is set and there is a projectile. When none
		// is found the condition passes; otherwise a bolt needs 2 and anything else needs 1.
		if (const auto* ammo = AmmoType != 0 && projectile ? projectile->ammoSource() : nullptr)
			return ammo->IsBolt() ? AmmoType == 2 : AmmoType == 1;
		return true;
	}
}
