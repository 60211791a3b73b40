#pragma once
// The picture for mod authors: the humanoid skeleton seen from the front, each hit location
// coloured by the damage multiplier the INI gives the player's arrows against a default NPC.
// The multipliers are measured, not derived: arrows are fired at every location through the
// plug-in, as in any scenario, so the picture shows what the game would do.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scenario/Report.h"
#include "scenario/Scenario.h"

namespace scenario
{
	// The scenario the picture plays: `arrows` arrows at each node with a hitbox.
	[[nodiscard]] Scenario PictureScenario(std::size_t arrows);

	struct Location
	{
		std::string node;    // the node fired at
		std::string struck;  // the hit node the plug-in counted (SHIELD for the shield's geometry)
		Vec3 offset{};
		std::map<float, std::size_t> multipliers;  // multiplier -> arrows that got it
		std::map<std::string, std::size_t> rules;  // the rules applied, joined by "+"; "" none
		std::size_t arrows{ 0 };

		[[nodiscard]] float Mean() const;
	};

	struct Measured
	{
		std::string ini;
		std::uint32_t seed{ 0 };
		std::size_t arrows{ 0 };
		std::vector<Location> locations;
	};

	[[nodiscard]] Measured Measure(const Scenario& scenario, const Report& report);
	[[nodiscard]] std::string DrawSvg(const Measured& measured);
}
