#pragma once
// The user interface the kit finds through its global: menus and their movies.

#include "State.h"

namespace sim
{
	// The UI with an empty menu map, and the tables of the menus and movies it will make.
	void CreateInterface(State& state);
}
