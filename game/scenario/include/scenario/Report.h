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

	// One roll of an applied rule's effect, as the plug-in's line tells it.
	struct EffectRoll
	{
		std::size_t rule{ 0 };  // the index in the shot's rules
		std::string name;
		std::int32_t roll{ 0 };    // the draw, 0 to 99
		std::int32_t chance{ 0 };  // what it was held against: the chance scaled by the target's health
	};

	// One effect of an applied rule, and whether it was cast or why not.
	struct EffectOutcome
	{
		enum class Result : std::uint8_t
		{
			kCast,
			kRollFailed,  // the draw was above the chance
			kNoForm,      // no form has the editor ID
			kNotASpell,   // the form is of a kind the plug-in does not cast
			kNoName,      // an EffectChance without its EffectName
		};
		std::string rule;
		std::string name;          // editor ID; empty: none
		std::int32_t chance{ 0 };  // as the INI gives it
		bool rolled{ false };
		std::int32_t roll{ 0 };
		std::int32_t scaledChance{ 0 };
		Result result{ Result::kNoName };
		bool found{ false };  // a form has the editor ID
		std::string form;     // when it is not one the plug-in casts: what it is, "a scroll"
	};

	// An entry of the plug-in's pending-hit queue, named by the shot whose impact queued it.
	struct PendingEntry
	{
		std::size_t shot{ 0 };  // its number; 0: queued before the report saw it
		float multiplier{ 1.0F };
	};

	// What became of the impact's decision.
	enum class Pending : std::uint8_t
	{
		kNone,       // no rule applied (or the impact was ignored): nothing to hand over
		kQueued,     // an entry for the game's hit processing
		kNoShooter,  // rules applied, but without a shooter actor nothing was queued
	};

	struct ShotReport
	{
		std::size_t number{ 0 };  // from 1
		std::string name;
		std::string shooter;  // empty: none
		std::string target;
		std::string weapon;
		std::string ammo;
		std::size_t volley{ 0 };  // the volley it was shot in, from 1; 0: alone
		Vec3 point{};
		Vec3 hitPoint{};  // where the game's hit landed
		std::string reportedNode;  // what the game reported as struck; empty: nothing
		float time{ 0.0F };
		float distance{ 0.0F };
		Vec3 velocity{};

		bool handled{ false };  // the plug-in took the impact (a hit node was found)
		std::string ignored;    // when not handled: what in the shot likely made the plug-in pass
		std::string node;
		std::vector<std::string> rules;
		std::vector<float> ruleMultipliers;  // each applied rule's, as the plug-in wrote it
		std::string impactCleared;           // the rule that cleared the impact override
		Pending pending{ Pending::kNone };
		float pendingMultiplier{ 1.0F };     // queued, or left to the captured damage alone
		std::size_t pendingPlace{ 0 };       // where in the queue the entry went, from 0
		// The end of this shot's own entry, by the number of the shot whose step ended it; 0: not so.
		std::size_t takenBy{ 0 };    // its hit consumed the entry
		std::size_t expiredAt{ 0 };  // its hit purged the entry
		bool hitTook{ false };               // the hit consumed an entry
		PendingEntry took;
		std::vector<PendingEntry> expired;   // purged by this hit's processing
		float strikeTime{ 0.0F };            // the game's clock at the impact, seconds from the start
		float hitTime{ 0.0F };               // and when its hit was processed
		float damageBefore{ 0.0F };
		float damageAfter{ 0.0F };
		float healthBefore{ 0.0F };
		float healthAfter{ 0.0F };
		bool bounced{ false };  // a stick turned into a bounce
		RE::ImpactResult impactResult{ RE::ImpactResult::kNone };
		std::string impact;  // editor ID of the impact the game showed; empty: none
		bool died{ false };  // the hit took the target to 0 health: the game marked it dead
		std::vector<CastRecord> casts;
		std::vector<EffectRoll> rolls;
		std::vector<EffectOutcome> effects;  // of every applied rule, in order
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
		std::vector<PendingEntry> leftPending;         // still queued after the last shot
		bool timed{ false };                           // the scenario has volleys or waits
	};

	void WriteTable(std::ostream& out, const Report& report);
	void WriteJson(std::ostream& out, const Report& report);

	[[nodiscard]] std::string SkillName(RE::ActorValue skill);
	[[nodiscard]] std::string ImpactResultName(RE::ImpactResult result);
}
