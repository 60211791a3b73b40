#pragma once
// What the game ended with for each shot of a scenario, and its two forms: a table to read
// and JSON for scripts.

#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "scenario/Scenario.h"

namespace scenario
{
	struct CastRecord
	{
		std::string spell;  // editor ID
		std::string name;
		std::string caster;  // actor id
		std::string target;
	};

	// One entry of the widget's call.
	struct FloatingText
	{
		std::string text;
		std::uint32_t colour{ 0 };
		std::uint32_t size{ 0 };
		double x{ 0.0 };
		double y{ 0.0 };
		double scale{ 0.0 };
		double playerWeight{ 0.0 };
	};

	struct HudLine
	{
		std::string text;
		bool dropIfQueued{ false };
	};

	struct Award
	{
		std::string skill;
		float amount{ 0.0F };
	};

	// An active effect on the target that the hit changed.
	struct Amplified
	{
		std::string effect;
		float magnitudeBefore{ 0.0F };
		float magnitudeAfter{ 0.0F };
		float durationBefore{ 0.0F };
		float durationAfter{ 0.0F };
	};

	struct ShotReport
	{
		std::size_t number{ 0 };  // from 1
		std::string name;
		std::string shooter;  // empty: none
		std::string target;
		std::string weapon;
		std::string ammo;
		Vec3 point{};
		std::string reportedNode;  // what the game reported as struck; empty: nothing
		float time{ 0.0F };
		float distance{ 0.0F };
		Vec3 velocity{};

		bool handled{ false };  // the plug-in took the impact (a hit node was found)
		std::string ignored;    // when not handled: what in the shot likely made the plug-in pass
		std::string node;
		std::vector<std::string> rules;
		float damageBefore{ 0.0F };
		float damageAfter{ 0.0F };
		float healthBefore{ 0.0F };
		float healthAfter{ 0.0F };
		bool bounced{ false };  // a stick turned into a bounce
		RE::ImpactResult impactResult{ RE::ImpactResult::kNone };
		std::string impact;  // editor ID of the impact the game showed; empty: none
		std::vector<CastRecord> casts;
		std::vector<FloatingText> floating;
		std::vector<HudLine> hud;
		std::size_t hudDropped{ 0 };
		std::vector<std::string> console;
		std::vector<std::string> sounds;
		std::vector<std::string> silentSounds;  // asked for, but no such sound form
		std::vector<Award> experience;
		std::vector<Amplified> amplified;
	};

	struct Report
	{
		std::string scenario;
		std::string description;
		std::string ini;
		std::uint32_t seed{ 0 };
		std::vector<std::string> loadConsole;  // what the console showed before the first shot
		std::vector<ShotReport> shots;
		std::map<std::string, std::size_t> ruleLines;  // rule name -> its section's line in the INI
	};

	void WriteTable(std::ostream& out, const Report& report);
	void WriteJson(std::ostream& out, const Report& report);

	[[nodiscard]] std::string SkillName(RE::ActorValue skill);
	[[nodiscard]] std::string ImpactResultName(RE::ImpactResult result);
}
