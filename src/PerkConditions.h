#pragma once
// Rules that borrow a perk's conditions: connected to the perk's own condition list
// once the game's data is loaded.

namespace Tarsivel
{
	// For every rule with a `UsePerkCondition`: points `perkCondition` at the perk's
	// conditions, or prints a console line when no such perk exists.
	void ResolvePerkConditions();
}
