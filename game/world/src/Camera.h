#pragma once
// The player's camera and its state.

#include "State.h"

namespace sim
{
	// The camera in its third-person state.
	void CreateCamera(State& state);
}
