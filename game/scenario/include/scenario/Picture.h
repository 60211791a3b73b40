#pragma once
// The picture for mod authors: a skeleton, each hit location coloured by the damage multiplier
// the INI gives its shooter's arrows. By default the humanoid as a default NPC, shot by the
// player; or an actor of a scenario, its own nodes included, shot as the scenario shoots it.
// The multipliers are measured, not derived: arrows are fired at every location through the
// plug-in, as in any scenario, so the picture shows what the game would do.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Settings.h"
#include "scenario/Report.h"
#include "scenario/Scenario.h"
#include "scenario/Skeleton.h"

namespace scenario
{
	// What is drawn and how it is shot.
	struct Picture
	{
		Scenario scenario;  // one arrow at each hit location; the target whole again after each
		std::string target;                  // its id in `scenario`
		std::vector<SkeletonNode> skeleton;  // in tree order, parents before children
		std::string shot;                    // "the player's arrows (HuntingBow, IronArrow)"
		std::string subject;                 // "a default NPC (NordRace, male, no armour, base health 100)"
		bool side{ false };                  // seen from its side (forward to the right), else from the front

		// The nodes arrows are fired at: those the game can report as struck.
		[[nodiscard]] std::vector<const SkeletonNode*> Locations() const;
	};

	// The humanoid as a default NPC (a male Nord with the keyword ActorTypeNPC, no armour, 100
	// base health), shot by the player with a hunting bow and iron arrows.
	[[nodiscard]] Picture DefaultPicture();

	// `actor` of `scenario` as it is there, alive; shot by the shooter, weapon and ammunition of
	// the scenario's first shot at it, else by the player with the default picture's bow and
	// arrows. None, with `error` set, when it has no such actor or nothing to draw.
	[[nodiscard]] std::optional<Picture> ActorPicture(const Scenario& scenario, const std::string& actor, std::string& error);

	struct Location
	{
		std::string node;    // the node fired at
		std::string struck;  // the hit node the plug-in counted (SHIELD for the shield's geometry)
		Vec3 offset{};
		std::map<float, std::size_t> multipliers;  // multiplier -> arrows that got it
		std::map<std::string, std::size_t> rules;  // the rules applied, joined by "+"; "" none
		std::size_t arrows{ 0 };

		[[nodiscard]] float Mean() const;
		// Some rule applied to some arrow.
		[[nodiscard]] bool Ruled() const;
	};

	struct Measured
	{
		std::string ini;  // as the user named it
		std::uint32_t seed{ 0 };
		std::size_t arrows{ 0 };
		std::vector<Location> locations;
		// Below the picture: each rule that no node drawn matched, or that matched one but never
		// applied, and why.
		std::vector<std::string> notes;

		// One round of the picture's arrows, each location once; only the counts are kept.
		void Add(const Picture& picture, const Report& report);
	};

	// The rules of `rules` that no arrow of `measured` was given, each with why.
	[[nodiscard]] std::vector<std::string> RulesNotDrawn(const Picture& picture, const Measured& measured,
		const std::vector<Settings::LocationRule>& rules);

	[[nodiscard]] std::string DrawSvg(const Picture& picture, const Measured& measured);
}
