#pragma once
// The game's console log.

#include "State.h"

namespace sim
{
	void CreateConsole(State& state);
}
