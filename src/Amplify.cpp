// Enchantment amplification over the target's active effects.

#include "Amplify.h"

#include "HeldProduct.h"

namespace Tarsivel
{
	namespace
	{
		// The caster counts only as an actor; the reference is held while compared.
		bool CastBy(const RE::ActiveEffect& effect, const RE::Actor* shooter)
		{
			if (!shooter)
				return true;
			const auto caster = RE::LookupReferenceByHandle(effect.caster);
			return caster && caster->Is(RE::FormType::ActorCharacter) && caster.get() == shooter->AsReference();
		}
	}

	void AmplifyActiveEffects(RE::Actor* target, RE::Actor* shooter, float multiplier)
	{
		const auto* effects = target ? target->GetActiveEffectList() : nullptr;
		if (!effects)
			return;
		effects->ForEach([&](RE::ActiveEffect* effect) {
			// Only the magic of this very hit: anything that has run for a moment is older.
			if (effect->elapsedSeconds != 0.0F || !CastBy(*effect, shooter))
				return;
			const auto* base = effect->GetBaseObject();
			const bool scalesMagnitude = base && (base->flags & RE::EffectSetting::kPowerAffectsMagnitude) != 0;
			if (scalesMagnitude && effect->magnitude != 0.0F)
				effect->magnitude = HeldProduct(effect->magnitude, multiplier);
			else
				effect->duration = HeldProduct(effect->duration, multiplier);
		});
	}
}
