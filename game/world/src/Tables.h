#pragma once
// The tables of the game's objects.

#include "State.h"

namespace sim
{
	// Every object kind's table, into state.tables.
	void BuildTables(State& state);
}
