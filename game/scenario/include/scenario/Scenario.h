#pragma once
// A scenario: a world written by hand and the shots played in it (docs/scenarios.md). Plain
// records as read from the file; forms refer to each other by editor ID, actors by their id.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RE/Skyrim.h"
#include "sim/World.h"

namespace scenario
{
	using Vec3 = std::array<float, 3>;

	// The id that names the player wherever an actor is named.
	inline constexpr const char* kPlayer = "player";

	struct Race
	{
		std::string editorID;
		std::string name;
		std::vector<std::string> keywords;
	};

	// Armour.
	struct Item
	{
		std::string editorID;
		std::string name;
		std::vector<std::string> keywords;
	};

	struct Weapon
	{
		std::string editorID;
		std::string name;
		std::vector<std::string> keywords;
		std::uint16_t damage{ 10 };
		RE::ActorValue skill{ RE::ActorValue::kArchery };
	};

	struct Ammo
	{
		std::string editorID;
		std::string name;
		std::vector<std::string> keywords;
		bool bolt{ false };
	};

	struct MagicEffect
	{
		std::string editorID;
		std::string name;
		std::vector<std::string> keywords;
		bool peakValueModifier{ false };  // the archetype the game casts on the target itself
		bool powerAffectsMagnitude{ false };
	};

	struct SpellEffect
	{
		std::string effect;  // a MagicEffect's editor ID
		float magnitude{ 10.0F };
		std::uint32_t duration{ 0 };
		std::uint32_t area{ 0 };
	};

	// A spell, enchantment, potion, poison, scroll or ingredient.
	struct MagicItem
	{
		RE::FormType type{ RE::FormType::Spell };
		std::string editorID;
		std::string name;
		std::vector<SpellEffect> effects;
	};

	// One item of a perk's condition list. `param` names what the function takes: a keyword's
	// editor ID, a race's editor ID, an actor id (its base record) or an actor value number.
	struct Condition
	{
		std::uint16_t function{ 0 };
		std::string param;
		RE::CONDITION_ITEM_DATA::OpCode op{ RE::CONDITION_ITEM_DATA::OpCode::kEqualTo };
		float value{ 1.0F };
		bool onTarget{ false };  // else on the subject, the shooter
		bool orNext{ false };
	};

	struct Perk
	{
		std::string editorID;
		std::string name;
		std::vector<Condition> conditions;
	};

	// A node of a hand-written skeleton, placed relative to its actor's position.
	struct Node
	{
		std::string name;
		Vec3 offset{};
		bool hitbox{ false };
		std::vector<Node> children;
	};

	enum class Skeleton : std::uint8_t
	{
		kHumanoid,
		kNone,
		kCustom,
	};

	struct Worn
	{
		std::string item;  // an armour editor ID
		std::int32_t count{ 1 };
		sim::Worn worn{ sim::Worn::kWorn };
	};

	struct ActiveEffect
	{
		std::string effect;  // a MagicEffect's editor ID
		std::string caster;  // an actor id, or empty: no caster
		float elapsed{ 0.0F };
		float magnitude{ 10.0F };
		float duration{ 10.0F };
		bool inactive{ false };
	};

	struct Actor
	{
		std::string id;  // kPlayer for the player
		std::string editorID;
		std::string name;
		std::string race;  // empty: none
		bool female{ false };
		std::vector<std::string> keywords;
		std::string faceTemplate;  // an actor id whose base record is this one's template
		float health{ 100.0F };
		Vec3 position{};
		Vec3 velocity{};
		RE::Actor::FlyState fly{ RE::Actor::FlyState::kNone };
		bool controller{ true };
		float halfWidth{ 30.0F };
		float halfHeight{ 64.0F };
		Skeleton skeleton{ Skeleton::kHumanoid };
		Node root;  // the custom skeleton
		std::vector<Worn> armor;
		std::vector<ActiveEffect> effects;
		bool dead{ false };
	};

	struct Camera
	{
		Vec3 position{ 0.0F, -300.0F, 120.0F };
		float yaw{ 0.0F };
		float pitch{ 0.0F };
		bool firstPerson{ false };
	};

	// The arrow speed a shot has unless it gives its velocity.
	inline constexpr float kDefaultSpeed = 3000.0F;
	// How far a shot without a shooter has flown unless it says.
	inline constexpr float kDefaultTrapDistance = 500.0F;

	struct Shot
	{
		std::string name;
		std::string shooter;  // an actor id; empty: no shooter (a trap)
		std::string target;
		std::string weapon;
		std::string ammo;
		std::string node;            // the node struck
		std::optional<Vec3> point;   // the impact point; else the node's position
		std::optional<Vec3> hitPoint;  // the hit's position, when it is not the impact point
		bool reported{ true };       // the game reports `node` as struck
		float damage{ 10.0F };
		std::optional<float> time;
		std::optional<float> distance;
		std::optional<Vec3> velocity;
		RE::ImpactResult impactResult{ RE::ImpactResult::kStick };
		std::string gameImpact;      // the impact the game itself would show
		bool validTarget{ true };    // the shooter may attack the target
		bool lineOfSight{ true };    // the player sees the target
		std::size_t volley{ 0 };     // the number of the volley it is shot in, from 1; 0: alone
		std::size_t line{ 0 };
	};

	// Game time between two entries of the shots unless a wait stands there.
	inline constexpr float kSecondsBetweenShots = 1.0F;
	// The longest wait a scenario may ask for.
	inline constexpr float kLongestWait = 86400.0F;

	// What the game does, in turn: an arrow strikes (the impact), the game processes an arrow's
	// hit, time passes, or the HUD shows what it has queued. A shot alone strikes and is hit at
	// once; a volley's arrows all strike before the first of their hits.
	struct Step
	{
		enum class Kind : std::uint8_t
		{
			kStrike,
			kHit,
			kWait,
			kShowHud,
		};
		Kind kind{ Kind::kStrike };
		std::size_t shot{ 0 };  // kStrike, kHit: the index in `shots`
		float seconds{ 0.0F };  // kWait
	};

	struct Scenario
	{
		std::filesystem::path path;
		std::string description;
		std::optional<std::filesystem::path> ini;  // resolved against the scenario's folder
		std::optional<std::uint32_t> seed;
		bool widget{ true };  // the floating-text widget is installed
		Camera camera;
		std::vector<Race> races;
		std::vector<Item> armor;
		std::vector<Weapon> weapons;
		std::vector<Ammo> ammo;
		std::vector<MagicEffect> magicEffects;
		std::vector<MagicItem> spells;
		std::vector<Perk> perks;
		std::vector<std::string> impacts;
		std::vector<std::string> sounds;
		Actor player;
		std::vector<Actor> actors;
		std::vector<Shot> shots;  // every arrow, in order, those of volleys among them
		// Empty: each shot alone, a second apart (a scenario built by a program, not read).
		std::vector<Step> steps;
		bool timed{ false };  // it has a volley or a wait: the report gives each arrow's times
		// Each hit's target is whole again once the hit is reported: every arrow meets it at its
		// base health (the picture's, built by a program, not read).
		bool heal{ false };
	};

	// The steps of `shots` played alone, kSecondsBetweenShots apart.
	[[nodiscard]] std::vector<Step> StepsOneByOne(std::size_t shots);

	// The actor named `id` (kPlayer: the player); null when none is.
	[[nodiscard]] inline const Actor* FindActor(const Scenario& scenario, const std::string& id)
	{
		if (id == kPlayer)
			return &scenario.player;
		for (const auto& actor : scenario.actors)
			if (actor.id == id)
				return &actor;
		return nullptr;
	}
}
