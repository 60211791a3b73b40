#pragma once
// The machine code of the functions that hold the hook sites.

#include <cstdint>

#include "State.h"

namespace sim
{
	// The four site-holding functions, into state.sites. The E8 sites call these slots.
	void BuildCode(State& state, std::uintptr_t hitDataSlot, std::uintptr_t impactDataSlot);
}
