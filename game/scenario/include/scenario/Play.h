#pragma once
// A scenario played in the running game: its world built in the booted game before the
// plug-in loads (so that the plug-in's editor-ID map and perk conditions see it), then its
// shots fired one by one through the game's own code and the plug-in's patches.

#include <map>
#include <string>
#include <vector>

#include "Settings.h"
#include "scenario/Report.h"
#include "scenario/Scenario.h"

namespace scenario
{
	struct World
	{
		std::map<std::string, RE::Actor*> actors;  // by id, the player among them
		std::map<const RE::TESObjectREFR*, std::string> ids;
		std::map<std::string, RE::NiAVObject*> bodies;  // by actor id; absent: no 3D
		std::map<std::string, RE::TESObjectWEAP*> weapons;
		std::map<std::string, RE::TESAmmo*> ammo;
		std::map<std::string, RE::BGSImpactData*> impacts;
		std::map<const RE::TESForm*, std::string> editorIDs;  // of every form built, for the report
	};

	// The game must be booted.
	[[nodiscard]] World BuildWorld(const Scenario& scenario);

	// Plays the scenario's steps (or, when it has none, each shot alone a second apart); the
	// percent rolls follow the C library's generator as seeded. Without `feedback` only the
	// struck node, the rules, the pending hits and the damage are reported, not the game's
	// other records (texts, sounds, casts, experience).
	[[nodiscard]] Report PlayShots(const Scenario& scenario, const World& world, bool feedback = true);

	// Says for each effect of every applied rule whether it was cast, or why not, from the
	// plug-in's rolls, the rules as `rules` holds them (the parser's copy of this process) and
	// the forms of the world.
	void ExplainEffects(Report& report, const World& world, const std::vector<Settings::LocationRule>& rules);
}
