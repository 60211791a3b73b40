#pragma once
// Enchantment amplification: magic the shooter has only just put on the target
// grows with the location's damage multiplier.

#include "RE/Skyrim.h"

namespace Tarsivel
{
	// Every active effect on `target` whose elapsed time is exactly 0 and whose
	// caster is `shooter` (any caster when `shooter` is null) is multiplied: its
	// magnitude when power affects it and it is not 0, else its duration.
	void AmplifyActiveEffects(RE::Actor* target, RE::Actor* shooter, float multiplier);
}
