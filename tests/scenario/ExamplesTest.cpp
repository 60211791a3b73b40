// The shipped example scenarios, played through the real plug-in, against what their INIs
// say. Every expected number below was worked out by hand from the rule named beside it
// (data/Tarsivel.ini, or data/scenarios/features.ini where the scenario says so).
#include <gtest/gtest.h>

#include "SimCommands.h"

namespace
{
	using namespace scenario_test;

	struct Expected
	{
		const char* shot;
		const char* node;
		std::vector<std::string> rules;
		double multiplier;
		std::vector<std::string> floating;
		std::vector<std::string> hud;
		double archery;
	};

	void ExpectShot(const Json& report, const Expected& e)
	{
		SCOPED_TRACE(e.shot);
		const auto& shot = ShotNamed(report, e.shot);
		ASSERT_TRUE(shot.contains("handled"));
		EXPECT_TRUE(shot["handled"].get<bool>());
		EXPECT_EQ(shot["node"], e.node);
		EXPECT_EQ(Strings(shot["rules"]), e.rules);
		EXPECT_NEAR(shot["damage"]["multiplier"].get<double>(), e.multiplier, 1e-6);
		EXPECT_EQ(Floating(shot), e.floating);
		EXPECT_EQ(Hud(shot), e.hud);
		EXPECT_NEAR(Archery(shot), e.archery, 1e-3);
	}

	Json Played(const char* file)
	{
		auto played = RunJson(DataFile(file));
		EXPECT_EQ(played.child.exitCode, 0) << played.child.Describe();
		EXPECT_TRUE(played.report.is_object()) << played.child.out;
		return played.report;
	}

	// Every shot of player-shoots-npc.json is trivial (0.1 s, 150 units at 2000 units/s, a standing
	// target): the shot difficulty is 1.0, so the experience factor is the highest Difficulty
	// of the applied rules (or 1.0), reported when at least 1.1, and the award is
	// (factor - 1) x the weapon's damage (bow 10, crossbow 12). DebugNotification shows
	// "Arrow hits <node>" after everything else.
	TEST(ShippedExamples, ThePlayerShootsAnNpcInEachBodyPart)
	{
		const auto report = Played("scenarios/player-shoots-npc.json");
		const Expected cases[] = {
			// Location30: head, AmmoType 1 (an arrow), x2.5, Difficulty 2.5; Message as floating text (mode 1).
			{ "head", "NPC Head [Head]", { "Location30" }, 2.5, { "Headshot!" },
				{ "Shot difficulty: 2.5", "Arrow hits NPC Head [Head]" }, 15.0 },
			// Location20: head, AmmoType 2 (a bolt), x3.0; the crossbow's 12 damage: (3 - 1) x 12.
			{ "head, crossbow bolt", "NPC Head [Head]", { "Location20" }, 3.0, { "Headshot!" },
				{ "Shot difficulty: 3.0", "Arrow hits NPC Head [Head]" }, 24.0 },
			// Location40: neck x2.0.
			{ "neck", "NPC Neck [Neck]", { "Location40" }, 2.0, { "Neck shot!" },
				{ "Shot difficulty: 2.0", "Arrow hits NPC Neck [Neck]" }, 10.0 },
			// Location60: the rest of the torso, x1.0, no message; factor 1.0 is below the report's 1.1.
			{ "chest", "NPC Spine1 [Spn1]", { "Location60" }, 1.0, {}, { "Arrow hits NPC Spine1 [Spn1]" }, 0.0 },
			{ "belly", "NPC Spine [Spn0]", { "Location60" }, 1.0, {}, { "Arrow hits NPC Spine [Spn0]" }, 0.0 },
			{ "pelvis", "NPC Pelvis [Pelv]", { "Location60" }, 1.0, {}, { "Arrow hits NPC Pelvis [Pelv]" }, 0.0 },
			// No rule names the clavicles.
			{ "collarbone", "NPC L Clavicle [LClv]", {}, 1.0, {}, { "Arrow hits NPC L Clavicle [LClv]" }, 0.0 },
			// Location70: arms x0.75; a Difficulty below 1 does not lower the factor.
			{ "upper arm", "NPC R UpperArm [RUar]", { "Location70" }, 0.75, {}, { "Arrow hits NPC R UpperArm [RUar]" }, 0.0 },
			{ "forearm", "NPC L Forearm [LLar]", { "Location70" }, 0.75, {}, { "Arrow hits NPC L Forearm [LLar]" }, 0.0 },
			// Location80: hands x0.5, MessageFloating Hand and no Message, so no HUD message.
			{ "hand", "NPC R Hand [RHnd]", { "Location80" }, 0.5, { "Hand" }, { "Arrow hits NPC R Hand [RHnd]" }, 0.0 },
			// Location90: legs x0.75; Location100: feet x0.5.
			{ "thigh", "NPC L Thigh [LThg]", { "Location90" }, 0.75, {}, { "Arrow hits NPC L Thigh [LThg]" }, 0.0 },
			{ "calf", "NPC R Calf [RClf]", { "Location90" }, 0.75, {}, { "Arrow hits NPC R Calf [RClf]" }, 0.0 },
			{ "foot", "NPC L Foot [Lft ]", { "Location100" }, 0.5, {}, { "Arrow hits NPC L Foot [Lft ]" }, 0.0 },
		};
		for (const auto& c : cases)
			ExpectShot(report, c);
		// FloatingColorEnemy's default 0xFF8000 and FloatingTextSize's 24, for a non-player target.
		const auto& head = ShotNamed(report, "head")["floatingTexts"][0];
		EXPECT_EQ(head["colour"], 0xFF8000);
		EXPECT_EQ(head["size"], 24);
	}

	// The camera is in first person, so a player struck gets the floating text without a
	// point: x 0.5 + FloatingTextOffsetX (0) x 1.5, y 0.75 + FloatingTextOffsetY (0.04) x 1.5,
	// scale 150. The player is struck: FloatingColorSelf 0xFF4040, no HUD message while the
	// widget takes the text (HitNotificationMode 1), "Enemy hits your '<node>'" on the console.
	TEST(ShippedExamples, AnNpcShootsThePlayer)
	{
		const auto report = Played("scenarios/npc-shoots-player.json");
		const auto& head = ShotNamed(report, "head");
		EXPECT_EQ(Strings(head["rules"]), std::vector<std::string>{ "Location30" });  // arrow to the head
		EXPECT_NEAR(head["damage"]["after"].get<double>(), 20.0, 1e-6);             // 8 x 2.5
		ASSERT_EQ(head["floatingTexts"].size(), 1u);
		const auto& text = head["floatingTexts"][0];
		EXPECT_EQ(text["text"], "Headshot!");
		EXPECT_EQ(text["colour"], 0xFF4040);
		EXPECT_NEAR(text["x"].get<double>(), 0.5, 1e-6);
		EXPECT_NEAR(text["y"].get<double>(), 0.81, 1e-6);
		EXPECT_NEAR(text["scale"].get<double>(), 150.0, 1e-9);
		EXPECT_NEAR(text["playerWeight"].get<double>(), 100.0, 1e-9);
		EXPECT_TRUE(Hud(head).empty());
		EXPECT_EQ(Strings(head["console"]), std::vector<std::string>{ "Enemy hits your 'NPC Head [Head]'" });
		EXPECT_TRUE(head["experience"].empty());  // only the player's own shots earn experience

		// Location80 for the hand, x0.5, its floating text in the player's colour.
		const auto& hand = ShotNamed(report, "hand");
		EXPECT_NEAR(hand["damage"]["after"].get<double>(), 4.0, 1e-6);
		EXPECT_EQ(Floating(hand), std::vector<std::string>{ "Hand" });

		// Not reported: the plug-in searches every node of the player (PlayerNodeInclude .*) and
		// the foot, at the point itself, is the nearest; Location100, x0.5.
		const auto& foot = ShotNamed(report, "foot, found by searching");
		EXPECT_EQ(foot["reportedNode"], nullptr);
		EXPECT_EQ(foot["node"], "NPC R Foot [Rft ]");
		EXPECT_NEAR(foot["damage"]["multiplier"].get<double>(), 0.5, 1e-6);

		// Between two NPCs the rule applies (x2.5) but NPCHitNotification is off: nothing is shown.
		const auto& npcs = ShotNamed(report, "one NPC shoots another");
		EXPECT_NEAR(npcs["damage"]["multiplier"].get<double>(), 2.5, 1e-6);
		EXPECT_TRUE(npcs["floatingTexts"].empty());
		EXPECT_TRUE(Hud(npcs).empty());
		EXPECT_TRUE(npcs["console"].empty());
	}

	// Without the widget every floating message falls back to the HUD: the player's own hits
	// show Message as written, the player struck sees "<Message> by <shooter>".
	TEST(ShippedExamples, AShieldDeflectsAndAWornHelmetChangesTheHeadRule)
	{
		const auto report = Played("scenarios/shield-and-helmet.json");
		// Location10: E:ArmorHelmet holds for the worn helmet: x1.5, Difficulty 2.0.
		ExpectShot(report, { "helmet worn", "NPC Head [Head]", { "Location10" }, 1.5, {},
							   { "Headshot, but the helmet held", "Shot difficulty: 2.0", "Arrow hits NPC Head [Head]" }, 10.0 });
		// A helmet that is carried is not worn: Location10 fails, Location30 (arrow) applies.
		ExpectShot(report, { "helmet carried, not worn", "NPC Head [Head]", { "Location30" }, 2.5, {},
							   { "Headshot!", "Shot difficulty: 2.5", "Arrow hits NPC Head [Head]" }, 15.0 });
		// The game reports the shield's geometry; its parent SHIELD is the hit node. Location110:
		// x0.2, Deflect turns the stick into a bounce; Difficulty 1.0 earns nothing.
		ExpectShot(report, { "shield", "SHIELD", { "Location110" }, 0.2, {}, { "Blocked by the shield", "Arrow hits SHIELD" }, 0.0 });
		const auto& shield = ShotNamed(report, "shield");
		EXPECT_EQ(shield["reportedNode"], "ShieldGeometry");
		EXPECT_TRUE(shield["bounced"].get<bool>());
		EXPECT_EQ(shield["impactResult"], "bounce");
		// Deflect changes only an arrow that would stick: one that impales stays so.
		const auto& impaled = ShotNamed(report, "shield, arrow that impales");
		EXPECT_NEAR(impaled["damage"]["multiplier"].get<double>(), 0.2, 1e-6);
		EXPECT_FALSE(impaled["bounced"].get<bool>());
		EXPECT_EQ(impaled["impactResult"], "impale");
		// The player wears the helmet: Location10, and the HUD line names the shooter.
		const auto& player = ShotNamed(report, "the player's helmet");
		EXPECT_EQ(Strings(player["rules"]), std::vector<std::string>{ "Location10" });
		ASSERT_EQ(player["notifications"].size(), 1u);
		EXPECT_EQ(player["notifications"][0]["text"], "Headshot, but the helmet held by Bandit");
		EXPECT_TRUE(player["notifications"][0]["dropIfQueued"].get<bool>());
	}

	// features.ini, Location30: x1.5 on the torso, four effects of 100%. 40 damage becomes 60, a
	// factor of (60 / 100) / 0.25 capped at 1, so every roll passes. BleedingSpell's effect is
	// a value modifier: cast by the shooter (by the target when there is none); AdrenalineSpell
	// holds only peak value modifiers: cast by the target on itself; the scroll is never
	// cast and NoSuchSpell names nothing.
	TEST(ShippedExamples, EffectsAreCastByTheRightActorAndFreshMagicIsAmplified)
	{
		const auto report = Played("scenarios/effects.json");
		const auto casts = [](const Json& shot) {
			std::vector<std::string> out;
			for (const auto& cast : shot["casts"])
				out.push_back(cast["spell"].get<std::string>() + " by " + cast["caster"].get<std::string>() + " on " +
							  cast["target"].get<std::string>());
			return out;
		};
		const auto& own = ShotNamed(report, "the player's arrow, fresh poison on the target");
		EXPECT_EQ(casts(own), (std::vector<std::string>{ "BleedingSpell by player on poisoned", "AdrenalineSpell by poisoned on poisoned" }));
		// The hit message first (MessageFloating Torso), then each cast spell's name (HitEffectNotification).
		EXPECT_EQ(Floating(own), (std::vector<std::string>{ "Torso", "Bleeding Wound", "Adrenaline Rush" }));
		// AmplifyEnchantment, Multiplier 1.5: the player's fresh poison (power affects magnitude)
		// 10 -> 15 in magnitude; the fresh frost, without that flag, 10 -> 15 in duration; the poison
		// running for 2 s and the archer's are left alone.
		ASSERT_EQ(own["amplified"].size(), 2u);
		EXPECT_EQ(own["amplified"][0]["effect"], "PoisonDamage");
		EXPECT_EQ(own["amplified"][0]["magnitude"], (Json{ 10.0, 15.0 }));
		EXPECT_EQ(own["amplified"][0]["duration"], (Json{ 10.0, 10.0 }));
		EXPECT_EQ(own["amplified"][1]["effect"], "FrostSlow");
		EXPECT_EQ(own["amplified"][1]["duration"], (Json{ 10.0, 15.0 }));
		// Difficulty = Multiplier 1.5 on a trivial shot: "1.5", (1.5 - 1) x 10.
		EXPECT_EQ(Hud(own), (std::vector<std::string>{ "Shot difficulty: 1.5", "Arrow hits NPC Spine1 [Spn1]" }));
		EXPECT_NEAR(Archery(own), 5.0, 1e-4);

		// Between NPCs the spells are cast all the same, their names not shown.
		const auto& npcs = ShotNamed(report, "one NPC shoots another");
		EXPECT_EQ(casts(npcs), (std::vector<std::string>{ "BleedingSpell by archer on victim", "AdrenalineSpell by victim on victim" }));
		EXPECT_TRUE(npcs["floatingTexts"].empty());
		// Without a shooter every spell is the target's own, and nothing scales the hit.
		const auto& trap = ShotNamed(report, "a trap's arrow");
		EXPECT_EQ(casts(trap), (std::vector<std::string>{ "BleedingSpell by victim on victim", "AdrenalineSpell by victim on victim" }));
		EXPECT_NEAR(trap["damage"]["after"].get<double>(), 40.0, 1e-6);
		// The player struck sees the names in FloatingColorSelf.
		const auto& player = ShotNamed(report, "the player is hit");
		EXPECT_EQ(Floating(player), (std::vector<std::string>{ "Torso", "Bleeding Wound", "Adrenaline Rush" }));
		for (const auto& text : player["floatingTexts"])
			EXPECT_EQ(text["colour"], 0xFF4040);
	}

	TEST(ShippedExamples, PerksSoundsImpactsAndRulesThatAddUp)
	{
		const auto report = Played("scenarios/features.json");
		// Location60's UsePerkCondition names a perk the world lacks: the console line at load.
		EXPECT_EQ(Strings(report["loadConsole"]),
			std::vector<std::string>{ "Tarsivel: Cannot find perk 'NoSuchPerk' to copy condition from." });
		// Location10: HeadhunterPerk holds for a Nord target: x3, its sound plays, its impact replaces
		// the game's; Difficulty 3 on a trivial shot: (3 - 1) x 10.
		ExpectShot(report, { "a Nord's head", "NPC Head [Head]", { "Location10" }, 3.0, { "Headhunter!" },
							   { "Shot difficulty: 3.0", "Arrow hits NPC Head [Head]" }, 20.0 });
		const auto& nord = ShotNamed(report, "a Nord's head");
		EXPECT_EQ(Strings(nord["sounds"]), std::vector<std::string>{ "UIHeadhunterSound" });
		EXPECT_EQ(nord["impact"], "BloodSprayHeadImpact");
		// Not a Nord: the perk's condition fails, Location20 applies (x2); its HitSound names no
		// sound form, and the game's own impact stays.
		ExpectShot(report, { "an Imperial's head", "NPC Head [Head]", { "Location20" }, 2.0, { "Headshot!" },
							   { "Shot difficulty: 2.0", "Arrow hits NPC Head [Head]" }, 10.0 });
		const auto& imperial = ShotNamed(report, "an Imperial's head");
		EXPECT_TRUE(imperial["sounds"].empty());
		EXPECT_EQ(Strings(imperial["silentSounds"]), std::vector<std::string>{ "NoSuchSound" });
		EXPECT_EQ(imperial["impact"], "ArrowFleshImpact");
		// Location40 (x0.5, Continue) then Location50 (x3): x1.5, both messages, the higher
		// Difficulty 2.0.
		ExpectShot(report, { "a hand: two rules", "NPC L Hand [LHnd]", { "Location40", "Location50" }, 1.5, { "Hand", "Disarmed" },
							   { "Shot difficulty: 2.0", "Arrow hits NPC L Hand [LHnd]" }, 10.0 });
		ExpectShot(report, { "a forearm", "NPC R Forearm [RLar]", { "Location50" }, 3.0, { "Disarmed" },
							   { "Shot difficulty: 2.0", "Arrow hits NPC R Forearm [RLar]" }, 10.0 });
		// The rule whose perk is missing applies without it: x0.25.
		ExpectShot(report, { "a foot, perk missing", "NPC R Foot [Rft ]", { "Location60" }, 0.25, {},
							   { "Arrow hits NPC R Foot [Rft ]" }, 0.0 });
		// The shooter does not count the target as valid: the plug-in leaves the hit alone.
		const auto& refused = ShotNamed(report, "an ally the bandit may not attack");
		EXPECT_FALSE(refused["handled"].get<bool>());
		EXPECT_TRUE(refused["rules"].empty());
		EXPECT_NEAR(refused["damage"]["multiplier"].get<double>(), 1.0, 1e-6);
	}

	// Shot difficulty by hand (every target 65 units high: size factor 1; bow damage 10):
	// 1.1 s: time term ((1.0 + 1)^2 - 1) x 0.5 = 1.5; 6200 units at 2000/s: distance term
	// (((6200 - 200) / 6000 + 1)^2 - 1) x 0.5 = 1.5; standing still: no movement term.
	TEST(ShippedExamples, FlyingPerchingStandingAndRunningTargets)
	{
		const auto report = Played("scenarios/flying.json");
		// In flight everything above 1 doubles: 2 x (1.5 + 1.5) + 1 = 7; no rule names a dragon's
		// nodes, so the factor is the shot's alone; (7 - 1) x 10.
		ExpectShot(report, { "dragon in flight", "Dragon Head", {}, 1.0, {}, { "Shot difficulty: 7.0", "Arrow hits Dragon Head" }, 60.0 });
		// Perching is not flying: 1.5 + 1.5 + 1 = 4.
		ExpectShot(report, { "dragon perching", "Dragon Head", {}, 1.0, {}, { "Shot difficulty: 4.0", "Arrow hits Dragon Head" }, 30.0 });
		// A trivial shot at a flyer: 2 x 0 + 1 = 1, not reported, nothing earned.
		ExpectShot(report, { "dragon in flight, close", "Dragon Wing", {}, 1.0, {}, { "Arrow hits Dragon Wing" }, 0.0 });
		// Location30's Difficulty 2.5 times the shot's 4: 10, (10 - 1) x 10.
		ExpectShot(report, { "bandit's head, far", "NPC Head [Head]", { "Location30" }, 2.5, { "Headshot!" },
							   { "Shot difficulty: 10.0", "Arrow hits NPC Head [Head]" }, 90.0 });
		// Running across the arrow at 500/s, 50 units wide, 0.5 s, 1000 units: time
		// ((0.4 + 1)^2 - 1) x 0.5 = 0.48; distance ((800 / 6000 + 1)^2 - 1) x 0.5 = 0.142222;
		// movement (2^(2 x 0.5 + 1) - 2) x (500 / 50 / 2.5) = 8; 8.622222 + 1 = 9.622222.
		ExpectShot(report, { "running bandit", "NPC Spine1 [Spn1]", { "Location60" }, 1.0, {},
							   { "Shot difficulty: 9.6", "Arrow hits NPC Spine1 [Spn1]" }, 86.22222 });
	}

	// Without a shooter the rules apply but no pending hit carries their multiplier to the
	// game's hit: the damage stays; no message, sound or experience; the debug notice still
	// tells the struck player. A dead target is not looked at.
	TEST(ShippedExamples, ATrapsArrowWithoutAShooter)
	{
		const auto report = Played("scenarios/trap.json");
		const auto& bandit = ShotNamed(report, "trap hits a bandit's head");
		EXPECT_EQ(bandit["shooter"], nullptr);
		EXPECT_EQ(Strings(bandit["rules"]), std::vector<std::string>{ "Location30" });
		EXPECT_NEAR(bandit["damage"]["after"].get<double>(), 10.0, 1e-6);
		EXPECT_TRUE(bandit["floatingTexts"].empty());
		EXPECT_TRUE(Hud(bandit).empty());
		const auto& player = ShotNamed(report, "trap hits the player's neck");
		EXPECT_EQ(Strings(player["rules"]), std::vector<std::string>{ "Location40" });
		EXPECT_NEAR(player["damage"]["after"].get<double>(), 10.0, 1e-6);
		EXPECT_EQ(Strings(player["console"]), std::vector<std::string>{ "Enemy hits your 'NPC Neck [Neck]'" });
		const auto& corpse = ShotNamed(report, "trap hits a corpse");
		EXPECT_FALSE(corpse["handled"].get<bool>());
		EXPECT_EQ(corpse["ignored"], "the target is dead");
		EXPECT_TRUE(corpse["console"].empty());
	}

	// data/Tarsivel.ini: neck x2 (Location40), hands and feet x0.5 (Location80, Location100),
	// arms x0.75 (Location70), legs x0.75 (Location90); every arrow does 10 damage.
	TEST(ShippedExamples, VolleysHitsThatLandElsewhereAndWaitsShowTheQueueAtWork)
	{
		const auto report = Played("scenarios/volleys-and-waits.json");
		struct Row
		{
			const char* shot;
			double multiplier;  // queued by its impact
			double damage;      // what its hit did
			Json took;          // the shot whose entry its hit took
			Json takenBy;       // the shot whose hit took its entry
			Json expiredAt;     // the shot whose hit purged its entry
			std::vector<std::size_t> expired;
			double strikeTime;
			double hitTime;
			Json volley;
		};
		const Row rows[] = {
			// Three arrows at one point: the archer's two hits take its entries oldest first, the
			// hunter's only its own.
			{ "neck, at the mark", 2.0, 20.0, 1, 1, nullptr, {}, 0.0, 0.0, 1 },
			{ "hand, at the same mark", 0.5, 5.0, 2, 2, nullptr, {}, 0.0, 0.0, 1 },
			{ "the hunter's arm, at the same mark", 0.75, 7.5, 3, 3, nullptr, {}, 0.0, 0.0, 1 },
			// A second later; its hit lands elsewhere and takes nothing.
			{ "hit lands elsewhere", 0.75, 10.0, nullptr, nullptr, 6, {}, 1.0, 1.0, nullptr },
			// 0.05 s on: shot 4's entry is not due yet. 2 s on: it is purged.
			{ "a twentieth of a second later", 0.5, 5.0, 5, 5, nullptr, {}, 1.05, 1.05, nullptr },
			{ "two seconds later", 0.75, 7.5, 6, 6, nullptr, { 4 }, 3.05, 3.05, nullptr },
			// A second later, and 0.25 s between the strikes: the slow hit takes the quick arrow's
			// x0.5 and purges its own expired entry; the quick arrow's hit takes nothing.
			{ "slow hit", 2.0, 5.0, 8, nullptr, 7, { 7 }, 4.05, 4.3, 2 },
			{ "quick arrow", 0.5, 10.0, nullptr, 7, nullptr, {}, 4.3, 4.3, 2 },
		};
		for (const auto& row : rows) {
			SCOPED_TRACE(row.shot);
			const auto& shot = ShotNamed(report, row.shot);
			ASSERT_TRUE(shot.contains("pending"));
			EXPECT_EQ(shot["pending"]["queued"], true);
			EXPECT_NEAR(shot["pending"]["multiplier"].get<double>(), row.multiplier, 1e-6);
			EXPECT_NEAR(shot["damage"]["after"].get<double>(), row.damage, 1e-6);
			EXPECT_EQ(shot["hitTook"].is_null() ? Json() : shot["hitTook"]["shot"], row.took);
			EXPECT_EQ(shot["pending"]["takenBy"], row.takenBy);
			EXPECT_EQ(shot["pending"]["expiredAt"], row.expiredAt);
			std::vector<std::size_t> expired;
			for (const auto& entry : shot["expired"])
				expired.push_back(entry["shot"].get<std::size_t>());
			EXPECT_EQ(expired, row.expired);
			EXPECT_NEAR(shot["strikeTime"].get<double>(), row.strikeTime, 1e-4);
			EXPECT_NEAR(shot["hitTime"].get<double>(), row.hitTime, 1e-4);
			EXPECT_EQ(shot["volley"], row.volley);
		}
		EXPECT_TRUE(report["leftPending"].empty());
	}

	// The default scenario, which the README runs.
	TEST(ShippedExamples, TheDefaultTour)
	{
		const auto report = Played("scenarios/default.json");
		// Location30 x2.5. Flight: 0.6 s, 1500 units at 3000/s (the default speed), a standing target
		// 64 units high: time ((0.5 + 1)^2 - 1) x 0.5 = 0.625, distance ((1200 / 6000 + 1)^2 - 1) x
		// 0.5 x 65 / 64 = 0.2234375; (0.8484375 + 1) x 2.5 = 4.62109375, (4.62109375 - 1) x 10.
		// Its Effect 100% ExampleHeadshotDaze: the hit takes 25 of 100 health, HPFactor 0.25 with
		// the cap gives factor 1, so the chance stays 100 and the spell's name floats after the message.
		ExpectShot(report, { "bare head", "NPC Head [Head]", { "Location30" }, 2.5, { "Headshot!", "Daze" },
							   { "Shot difficulty: 4.6", "Arrow hits NPC Head [Head]" }, 36.2109375 });
		const auto& bare = ShotNamed(report, "bare head");
		EXPECT_EQ(Strings(bare["sounds"]), std::vector<std::string>{ "ExampleHeadshotSound" });  // its HitSound
		ASSERT_EQ(bare["casts"].size(), 1u);
		EXPECT_EQ(bare["casts"][0]["spell"], "ExampleHeadshotDaze");
		EXPECT_EQ(bare["casts"][0]["caster"], "player");  // a value modifier: the shooter casts it
		// The floating text over the head at (0, 1501, 118), seen from the camera at (0, -300, 120)
		// looking along +y (75 degrees wide, 16:9): x 0.5; y 0.5 - (-2 x 2.316845 / 1801) / 2 plus
		// FloatingTextOffsetY 0.04 x 0.75; that far off the depth gives the smallest scale, 75.
		const auto& text = ShotNamed(report, "bare head")["floatingTexts"][0];
		EXPECT_NEAR(text["x"].get<double>(), 0.5, 1e-6);
		EXPECT_NEAR(text["y"].get<double>(), 0.5312864, 1e-5);
		EXPECT_NEAR(text["scale"].get<double>(), 75.0, 1e-9);
		// Location10: the chief's worn helmet, x1.5, MessageFloating Helmet!, Difficulty 2.
		ExpectShot(report, { "helmeted head", "NPC Head [Head]", { "Location10" }, 1.5, { "Helmet!" },
							   { "Shot difficulty: 2.0", "Arrow hits NPC Head [Head]" }, 10.0 });
		// Location110: the shield, x0.2, deflected.
		const auto& shield = ShotNamed(report, "shield");
		EXPECT_EQ(Strings(shield["rules"]), std::vector<std::string>{ "Location110" });
		EXPECT_NEAR(shield["damage"]["multiplier"].get<double>(), 0.2, 1e-6);
		EXPECT_TRUE(shield["bounced"].get<bool>());
		// Location40: the player's neck, x2.
		const auto& back = ShotNamed(report, "the bandit shoots back");
		EXPECT_NEAR(back["damage"]["after"].get<double>(), 20.0, 1e-6);
		EXPECT_EQ(Floating(back), std::vector<std::string>{ "Neck shot!" });
		// Location90 applies to the trap's arrow, which keeps its damage.
		const auto& trap = ShotNamed(report, "a trap's arrow");
		EXPECT_EQ(Strings(trap["rules"]), std::vector<std::string>{ "Location90" });
		EXPECT_NEAR(trap["damage"]["after"].get<double>(), 10.0, 1e-6);
	}
}
