#pragma once
// The spells of an applied location rule: rolled by chance, cast at once on the target.

#include "RE/Skyrim.h"

namespace Settings
{
	struct LocationRule;
}

namespace Tarsivel
{
	class FloatingTextBatch;

	// Rolls each of the rule's effects against the hit's strength and casts the
	// winners instantly; names them in `batch` when the options ask for it.
	// `shooter` may be null (a trap's arrow).
	void CastLocationEffects(const Settings::LocationRule& rule, RE::Actor* target, RE::Actor* shooter,
		bool shooterIsPlayer, bool targetIsPlayer, FloatingTextBatch& batch);

	// Enchantments, spells and potions; scrolls and ingredients are magic items too
	// but are never cast.
	[[nodiscard]] bool IsCastable(const RE::TESForm& form) noexcept;

	// Who casts `item`: a form made only of peak value modifiers (or of nothing) is
	// the target's own; anything else comes from the shooter when there is one.
	[[nodiscard]] RE::Actor* ChooseCaster(const RE::MagicItem& item, RE::Actor* target, RE::Actor* shooter) noexcept;
}
