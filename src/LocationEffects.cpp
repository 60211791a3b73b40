// Location effect casting: the health-scaled roll per effect, the castable form
// types, the caster rule and the effect names.

#include "LocationEffects.h"

#include "Chance.h"
#include "DebugTrace.h"
#include "FloatingText.h"
#include "PendingHits.h"
#include "Settings.h"

namespace Tarsivel
{
	bool IsCastable(const RE::TESForm& form) noexcept
	{
		switch (form.GetFormType()) {
		case RE::FormType::Enchantment:
		case RE::FormType::Spell:
		case RE::FormType::AlchemyItem:
			return true;
		default:
			return false;
		}
	}

	RE::Actor* ChooseCaster(const RE::MagicItem& item, RE::Actor* target, RE::Actor* shooter) noexcept
	{
		for (const auto* effect : item.effects) {
			const auto* base = effect ? effect->baseEffect : nullptr;
			// The first effect of another archetype settles it: a peak modifier followed by a
			// damage effect goes to the shooter. Null effects and null base effects are passed
			// over and do not count.
			if (base && base->GetArchetype() != RE::EffectSetting::Archetype::kPeakValueModifier)
				return shooter ? shooter : target;
		}
		return target;
	}

	void CastLocationEffects(const Settings::LocationRule& rule, RE::Actor* target, RE::Actor* shooter,
		bool shooterIsPlayer, bool targetIsPlayer, FloatingTextBatch& batch)
	{
		const bool nameEffects = Settings::Options.HitEffectNotification &&
		                         (targetIsPlayer || shooterIsPlayer || Settings::Options.NPCHitNotification);
		const auto color = static_cast<std::uint32_t>(targetIsPlayer ? rule.FloatingColorSelf : rule.FloatingColorEnemy);
		const auto size = static_cast<std::uint32_t>(rule.FloatingTextSize);

		for (const auto& effect : rule.effects) {
			const float factor = HealthChanceFactor(Settings::Options.HPFactor, Hooks::CapturedHitDamage, target, Settings::Options.HPFactorCap);
			const int chance = ScaledChance(effect.chance, factor);
			if (effect.name.empty())
				continue;
			// The roll comes first, whether or not the name found something to cast.
			const auto draw = DrawPercent();
			TraceEffectRoll(draw, chance, effect.name);
			if (draw > chance)
				continue;
			// Looked up at data load; a name that found nothing castable casts nothing.
			auto* item = effect.item;
			if (!item)
				continue;

			auto* caster = ChooseCaster(*item, target, shooter);
			if (auto* magicCaster = caster->GetMagicCaster(RE::MagicSystem::CastingSource::kInstant))
				magicCaster->CastSpellImmediate(item, false, target->AsReference(), 1.0F, false, 0.0F, nullptr);

			if (nameEffects)
				(void)batch.Add(item->GetFullName(), color, size);
		}
	}
}
