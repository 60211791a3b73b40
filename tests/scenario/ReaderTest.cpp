// Reading scenario files: what a valid file gives, and every mistake named with its line.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "scenario/Read.h"

namespace
{
	using scenario::InputError;

	std::vector<InputError> Errors(const std::string& text)
	{
		// Keeps the error list alone, so a valid text gives an empty list. Tests that also need
		// the scenario call ParseScenario themselves.
		return scenario::ParseScenario(text, "/scenarios/test.json").errors;
	}

	// Puts the errors into a failure message, one to a line and without their columns. An empty
	// list still prints a placeholder, so a failed check never ends in a blank.
	std::string Describe(const std::vector<InputError>& errors)
	{
		std::string text;
		for (const auto& e : errors)
			text += "  line " + std::to_string(e.line) + ": " + e.message + "\n";
		return text.empty() ? "  (no errors)\n" : text;
	}

	// A small world every case builds on. Lines 1 to 4 are its forms, then come `more`, the line
	// opening "actors", the actors, two lines, and the shots: with one line of actors and
	// nothing more, the actor is on line 6 and the first shot on line 9.
	std::string World(const std::string& actors, const std::string& shots, const std::string& more = "")
	{
		// The pieces are joined as they stand, so the caller keeps the JSON valid: `more` is whole
		// lines, each member ending in a comma, because "actors" follows it. `actors` and `shots`
		// end in a newline but not in a comma, because a closing bracket follows. Every further
		// newline in `more` or `actors` moves the shots down by one, and the expected line numbers
		// with them.
		return "{\n"
		       "  \"races\": { \"NordRace\": { \"keywords\": [\"ActorTypeNPC\"] } },\n"
		       "  \"weapons\": { \"HuntingBow\": { \"damage\": 10 } },\n"
		       "  \"ammo\": { \"IronArrow\": {} },\n" +
		       more + "  \"actors\": {\n" + actors + "  },\n" + "  \"shots\": [\n" + shots + "  ]\n" + "}\n";
	}

	// No comma at the end, so it must be the last actor in a list; the case of the looping
	// templates puts its own actors in front of it.
	const std::string kBandit = "    \"bandit\": { \"race\": \"NordRace\", \"position\": [0, 1000, 0] }\n";
	// Gives only the three keys that say who shoots, at whom and where it strikes, so anything
	// else read from this shot was filled in by the reader.
	const std::string kShot =
		"    { \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"NPC Head [Head]\" }\n";

	TEST(ScenarioReader, AValidFileGivesItsWorldAndShotsWithTheDefaults)
	{
		const std::string text = "// a comment, as people write by hand\n" + World(kBandit, kShot, "  \"ini\": \"rules.ini\",\n");
		const auto read = scenario::ParseScenario(text, "/scenarios/test.json");
		// ASSERT rather than EXPECT, as the next line dereferences the optional, which is empty
		// when the file has a mistake.
		ASSERT_TRUE(read.scenario) << Describe(read.errors);
		const auto& s = *read.scenario;
		EXPECT_EQ(s.ini, std::filesystem::path("/scenarios/rules.ini"));  // beside the scenario
		// Only the bandit is counted: the player is not among the declared actors but has a member
		// of its own, filled in though the file never mentions it.
		ASSERT_EQ(s.actors.size(), 1u);
		EXPECT_EQ(s.actors[0].editorID, "bandit");  // the id, when no editor ID is given
		EXPECT_EQ(s.actors[0].position[1], 1000.0F);
		EXPECT_EQ(s.actors[0].skeleton, scenario::Skeleton::kHumanoid);
		ASSERT_EQ(s.shots.size(), 1u);
		const auto& shot = s.shots[0];
		// Default names count from 1, while the paths in messages count from 0: this shot is "shot
		// 1" here and would be shots[0] in an error.
		EXPECT_EQ(shot.name, "shot 1");
		EXPECT_TRUE(shot.reported);
		EXPECT_EQ(shot.damage, 10.0F);
		// No time was given, and the optional stays empty instead of holding a zero.
		EXPECT_FALSE(shot.time);
		EXPECT_EQ(shot.line, 11u);  // after the comment, the ini line and the lines of the world
		EXPECT_EQ(s.player.editorID, "Player");
	}

	// One faulty text and the error it must give. The text is a std::string because World builds
	// it at run time; the other two strings are literals.
	struct MistakeCase
	{
		const char* what;
		std::string text;
		// Counted from 1 in the finished text, after World has put its own lines around the
		// case's.
		std::size_t line;
		const char* message;  // a part of the message
	};

	// Checks that each text gives at least the error expected of it. Further errors are allowed,
	// since one mistake may bring others; tests that care about the exact list compare it
	// themselves.
	void ExpectMistakes(std::span<const MistakeCase> cases)
	{
		for (const auto& c : cases) {
			const auto errors = Errors(c.text);
			// Leaves the whole function, not just this case: the cases after a text that gave no
			// error are not run.
			ASSERT_FALSE(errors.empty()) << c.what;
			bool found = false;
			// Line and message must match in the same error. The right message at a wrong line,
			// beside another error at the right line, does not count.
			for (const auto& e : errors)
				found = found || (e.line == c.line && e.message.find(c.message) != std::string::npos);
			EXPECT_TRUE(found) << c.what << ": expected line " << c.line << " with \"" << c.message << "\", got\n"
							   << Describe(errors);
		}
	}

	TEST(ScenarioReader, EachKindOfMistakeIsNamedWithItsLine)
	{
		const MistakeCase cases[] = {
			{ "a syntax error", "{\n  \"shots\": [\n    { \"target\": \"x\" }\n    { \"target\": \"y\" }\n  ]\n}\n", 4,
				"expected ']'" },
			{ "an unknown actor", World(kBandit, "    { \"target\": \"bandti\", \"node\": \"NPC Head [Head]\" }\n"), 9,
				"shots[0].target: no actor \"bandti\" is declared in \"actors\" (declared: bandit and player)" },
			{ "an unknown node", World(kBandit, "    { \"target\": \"bandit\", \"node\": \"NPC Head\" }\n"), 9,
				"shots[0].node: \"bandit\" has no node \"NPC Head\"; did you mean \"NPC Head [Head]\"?" },
			{ "a text where a number belongs",
				World("    \"bandit\": {\n      \"health\": \"lots\"\n    }\n", kShot), 7,
				"actors.bandit.health: expected a number, found the text \"lots\"" },
			{ "a misspelt key", World("    \"bandit\": { \"helth\": 50 }\n", kShot), 6,
				"actors.bandit.helth: unknown key; expected one of" },
			{ "a key given twice", World("    \"bandit\": { \"health\": 50,\n      \"health\": 60 }\n", kShot), 7,
				"actors.bandit.health: given twice" },
			{ "an unknown race", World("    \"bandit\": { \"race\": \"NordRcae\" }\n", kShot), 6,
				"no race \"NordRcae\" is declared in \"races\" (declared: NordRace)" },
			{ "a shot that strikes nowhere", World(kBandit, "    { \"target\": \"bandit\" }\n"), 9,
				"missing \"node\" or \"point\"" },
			{ "a shot without a target", World(kBandit, "    { \"node\": \"NPC Head [Head]\" }\n"), 9, "missing \"target\"" },
			{ "a choice that is not one", World("    \"bandit\": { \"sex\": \"M\" }\n", kShot), 6,
				"\"M\" is not one of \"male\" and \"female\"" },
			{ "a node of a body without a skeleton", World("    \"bandit\": { \"skeleton\": \"none\" }\n", kShot), 9,
				"has no skeleton, so no node can be struck" },
			{ "a keyword with a form's editor ID", World(kBandit, kShot, "  \"armor\": { \"ActorTypeNPC\": {} },\n"), 2,
				"this keyword's editor ID is already that of armor.ActorTypeNPC" },
			{ "two forms with one editor ID", World(kBandit, kShot, "  \"sounds\": [\"huntingbow\"],\n"), 5,
				"the editor ID \"huntingbow\" is already declared at weapons.HuntingBow" },
			{ "templates that loop",
				World("    \"a\": { \"template\": \"b\" },\n    \"b\": { \"template\": \"a\" },\n" + kBandit, kShot), 6,
				"the templates of \"a\" lead round in a loop" },
			{ "a perk condition's parameter for another function",
				World(kBandit, kShot,
					"  \"perks\": { \"P\": { \"conditions\": [\n    { \"function\": \"GetDead\", \"race\": \"NordRace\" }\n  ] } },\n"),
				6, "perks.P.conditions[0].race: not a parameter of GetDead" },
			{ "a weapon that is not declared",
				World(kBandit, "    { \"target\": \"bandit\", \"weapon\": \"Longbow\", \"node\": \"NPC Head [Head]\" }\n"), 9,
				"no weapon \"Longbow\" is declared in \"weapons\" (declared: HuntingBow)" },
			{ "a point of two numbers", World(kBandit, "    { \"target\": \"bandit\", \"point\": [0, 1] }\n"), 9,
				"expected three numbers [x, y, z]" },
			// The game's numbers are floats: one past them would be infinite in the world.
			{ "a number past a float", World("    \"bandit\": { \"health\": 1e39 }\n", kShot), 6,
				"actors.bandit.health: the number is too large" },
			{ "a position past a float", World("    \"bandit\": { \"position\": [300, 8.8e87, 0] }\n", kShot), 6,
				"actors.bandit.position: the number 8.8e+87 is too large" },
			{ "a point past a float",
				World(kBandit, "    { \"target\": \"bandit\", \"point\": [0, 0, -1e39] }\n"), 9,
				"shots[0].point: the number -1e+39 is too large" },
			// Each number fits, but the flight they make does not.
			{ "a point farther than a float from the shooter",
				World(kBandit, "    { \"shooter\": \"player\", \"target\": \"bandit\", \"point\": [3e38, 3e38, 3e38] }\n"), 9,
				"shots[0]: the arrow's flight to where it strikes is beyond the game's floats" },
			{ "a node farther than a float from the shooter",
				World("    \"bandit\": { \"race\": \"NordRace\", \"position\": [-3e38, -3e38, 0] }\n",
					"    { \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"NPC Head [Head]\", \"velocity\": [0, 0, 1] }\n",
					"  \"player\": { \"position\": [3e38, 3e38, 0] },\n"),
				10, "shots[0]: the arrow's flight to where it strikes is beyond the game's floats" },
			{ "a speed so slow that the flight outlasts a float",
				World(kBandit, "    { \"shooter\": \"player\", \"target\": \"bandit\", \"point\": [0, 1000, 0], "
							   "\"velocity\": [1e-38, 0, 0] }\n"),
				9, "shots[0]: the arrow's flight to where it strikes is beyond the game's floats" },
			// The game's names end at a NUL byte, which would cut this one short.
			{ "a node name holding a NUL",
				World("    \"bandit\": { \"skeleton\": { \"name\": \"N\\u0000ode\" } }\n", kShot), 6,
				"actors.bandit.skeleton.name: a node's name cannot hold a NUL character" },
		};
		ExpectMistakes(cases);
	}

	TEST(ScenarioReader, EveryMistakeOfAFileIsListedInLineOrderAndNothingIsReturned)
	{
		const std::string text = World(
			"    \"bandit\": {\n"                          // 6
			"      \"race\": \"Nord\",\n"                  // 7: unknown race
			"      \"health\": true\n"                     // 8: wrong type
			"    }\n",                                     // 9, then 10 and 11 close and open
			"    { \"target\": \"bandit\", \"node\": \"Head\" },\n"  // 12: unknown node
			"    { \"target\": \"nobody\", \"point\": [0, 0, 0] }\n"  // 13: unknown actor
		);
		const auto read = scenario::ParseScenario(text, "/scenarios/test.json");
		// One mistake is enough to withhold the scenario, so a caller can't play a half-read
		// world.
		EXPECT_FALSE(read.scenario);
		std::vector<std::size_t> lines;
		for (const auto& e : read.errors)
			lines.push_back(e.line);
		// Compares the whole list, so a mistake left out, one reported twice or a follow-on error
		// fails as well as a wrong order.
		EXPECT_EQ(lines, (std::vector<std::size_t>{ 7, 8, 12, 13 })) << Describe(read.errors);
	}

	TEST(ScenarioReader, ErrorsAreWrittenWithTheFileAndLine)
	{
		std::ostringstream out;
		scenario::WriteErrors(out, "my.json",
			{ InputError{ 3, 7, "syntax error" }, InputError{ 9, 0, "shots[0].target: no actor" }, InputError{ 0, 0, "cannot read the file" } });
		EXPECT_EQ(out.str(), "my.json:3:7: syntax error\nmy.json:9: shots[0].target: no actor\nmy.json: cannot read the file\n");
	}

	TEST(ScenarioReader, AHandWrittenSkeletonGivesTheNodesShotsMayName)
	{
		const std::string actors =
			"    \"dragon\": { \"skeleton\": { \"name\": \"Root\", \"children\": [\n"
			"      { \"name\": \"Dragon Head\", \"offset\": [0, 300, 150], \"hitbox\": true } ] } }\n";
		const auto good = scenario::ParseScenario(
			World(actors, "    { \"target\": \"dragon\", \"node\": \"Dragon Head\" }\n"), "/s/t.json");
		ASSERT_TRUE(good.scenario) << Describe(good.errors);
		// The root is a node itself and not a mere container: it has a name, and the children hang
		// below it.
		const auto& root = good.scenario->actors[0].root;
		ASSERT_EQ(root.children.size(), 1u);
		EXPECT_TRUE(root.children[0].hitbox);
		EXPECT_EQ(root.children[0].offset[2], 150.0F);

		// The humanoid's names are not the dragon's.
		const auto bad = Errors(World(actors, "    { \"target\": \"dragon\", \"node\": \"NPC Head [Head]\" }\n"));
		// Exactly one error, which also keeps the index below within the list.
		ASSERT_EQ(bad.size(), 1u) << Describe(bad);
		// The message offers the names that would work, and the root is among them.
		EXPECT_NE(bad[0].message.find("its nodes: Dragon Head and Root"), std::string::npos) << bad[0].message;

		// A node without a name could be struck as "", which the report reads as no node.
		const auto unnamed = Errors(World("    \"dragon\": { \"skeleton\": { \"name\": \"\" } }\n",
			"    { \"target\": \"dragon\", \"node\": \"\" }\n"));
		// Only the first error is looked at below, so the empty name may cause others, such as one
		// for the shot, without failing the test.
		ASSERT_FALSE(unnamed.empty());
		EXPECT_EQ(unnamed[0].line, 6u) << Describe(unnamed);
		EXPECT_EQ(unnamed[0].message, "actors.dragon.skeleton.name: a node needs a name") << Describe(unnamed);
	}
}

namespace
{
	// Nesting is bounded before memory or time can grow with it; the refusal names its place.
	TEST(ScenarioReader, NestingDeeperThanTheBoundIsRefusedWithItsLine)
	{
		const auto nested = [](std::size_t depth) {
			// The root object is the first level.
			return "{\n\"description\":\n" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "\n}";
		};
		// At the bound itself the text is still refused, because a nest of lists is no
		// description, but the first complaint must not be about depth.
		const auto within = Errors(nested(scenario::kMaxScenarioDepth));
		ASSERT_FALSE(within.empty());
		EXPECT_EQ(within.front().message.find("nested"), std::string::npos) << Describe(within);
		const auto beyond = Errors(nested(scenario::kMaxScenarioDepth + 1));
		// A single error: the reader gives up at the bracket that goes too deep and reports
		// nothing about the values it had begun.
		ASSERT_EQ(beyond.size(), 1u) << Describe(beyond);
		EXPECT_EQ(beyond[0].line, 3u);
		// One level beyond the bound, the text has as many brackets as the bound allows levels.
		// The last of them opens the forbidden level, so its column, counted from 1, equals the
		// bound.
		EXPECT_EQ(beyond[0].column, scenario::kMaxScenarioDepth);
		// The number is spelt out here, while the lines above use the constant: a change of
		// kMaxScenarioDepth needs this text changed too.
		EXPECT_EQ(beyond[0].message, "the values are nested more than 64 deep");
	}

	// Lines are kept per value, not per path: a key that holds '.' or '[' still finds its line,
	// and a key given twice is named at the second.
	TEST(ScenarioReader, KeysThatLookLikePathsStillNameTheirLines)
	{
		// Read as a path, "actors.a.b[1].race" would lead through an actor "a" to the second item
		// of a list "b", and neither exists. The line is found only if it is kept with the value
		// itself.
		const auto errors = Errors("{\n"
								   "  \"actors\": {\n"
								   "    \"a.b[1]\": {\n"
								   "      \"race\": 5 },\n"
								   "    \"c\": {}, \"c\": {}\n"
								   "  }\n"
								   "}\n");
		std::vector<std::pair<std::size_t, std::string>> lines;
		for (const auto& e : errors)
			lines.emplace_back(e.line, e.message);
		// Matches the start of the message only, as its end tells what was found instead; the line
		// must belong to the same error.
		const auto has = [&](std::size_t line, const std::string& start) {
			for (const auto& [at, message] : lines)
				if (at == line && message.starts_with(start))
					return true;
			return false;
		};
		EXPECT_TRUE(has(4, "actors.a.b[1].race: expected a text")) << Describe(errors);
		EXPECT_TRUE(has(5, "actors.c: given twice")) << Describe(errors);
	}
}

namespace
{
	// The steps a list of shots becomes, as "strike 0, hit 0, hud, wait 1, ...".
	std::string StepsOf(const scenario::Scenario& s)
	{
		// Turns the steps into one line of text, so a wrong order shows at a glance in a failure.
		// Shot numbers are indices from 0, counting arrows only: in "arrow, wait, arrow" the
		// second arrow is 1, not 2.
		std::string text;
		for (const auto& step : s.steps) {
			text += text.empty() ? "" : ", ";
			switch (step.kind) {
			case scenario::Step::Kind::kStrike: text += "strike " + std::to_string(step.shot); break;
			case scenario::Step::Kind::kHit: text += "hit " + std::to_string(step.shot); break;
			case scenario::Step::Kind::kShowHud: text += "hud"; break;
			// The cast cuts off fractions of a millisecond. The waits used here, such as 0.25 and
			// 0.5, are exact in binary, so 0.25 gives 250; another fraction might come out one
			// lower.
			case scenario::Step::Kind::kWait: text += "wait " + std::to_string(static_cast<int>(step.seconds * 1000.0F)) + "ms"; break;
			}
		}
		return text;
	}

	// The same shot as kShot, but without indent, comma or newline, so that it can stand inside a
	// volley or several times in one list.
	const std::string kArrow = "{ \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"NPC Head [Head]\" }";

	struct StepsCase
	{
		const char* what;
		std::string shots;
		const char* steps;
		// In the order of the shots: 0 for an arrow outside a volley, otherwise the volley's
		// number, counted from 1.
		std::vector<std::size_t> volleys;  // each arrow's
		// In the cases below it is true as soon as the file holds a wait or a volley, and false
		// for plain shots, even though a second passes between those as well.
		bool timed;
	};

	// Volleys strike every arrow before the first hit; a wait stands instead of the second
	// between two entries, or between two strikes of a volley.
	TEST(ScenarioReader, VolleysAndWaitsBecomeTheGamesStepsInOrder)
	{
		// A volley counts as one entry: the HUD is shown once, after its last hit, and the usual
		// second separates it from its neighbours, even when it holds a single arrow. A written
		// wait replaces that second and is not added to it, so 0.25 gives 250ms and not 1250ms.
		// Waits in a row stay separate steps, and nothing is put before the first entry or after
		// the last.
		const StepsCase cases[] = {
			{ "two shots alone, a second apart", "    " + kArrow + ",\n    " + kArrow + "\n",
				"strike 0, hit 0, hud, wait 1000ms, strike 1, hit 1, hud", { 0, 0 }, false },
			{ "a wait instead of the second", "    " + kArrow + ",\n    { \"wait\": 0.25 },\n    " + kArrow + "\n",
				"strike 0, hit 0, hud, wait 250ms, strike 1, hit 1, hud", { 0, 0 }, true },
			{ "a volley: every strike, then the hits in order", "    { \"volley\": [ " + kArrow + ", " + kArrow + " ] }\n",
				"strike 0, strike 1, hit 0, hit 1, hud", { 1, 1 }, true },
			{ "a wait inside a volley falls between its strikes",
				"    { \"volley\": [ " + kArrow + ", { \"wait\": 0.5 }, " + kArrow + " ] }\n",
				"strike 0, wait 500ms, strike 1, hit 0, hit 1, hud", { 1, 1 }, true },
			{ "a shot, then two volleys, numbered",
				"    " + kArrow + ",\n    { \"volley\": [ " + kArrow + " ] },\n    { \"volley\": [ " + kArrow + " ] }\n",
				"strike 0, hit 0, hud, wait 1000ms, strike 1, hit 1, hud, wait 1000ms, strike 2, hit 2, hud", { 0, 1, 2 }, true },
			{ "waits first, last and twice in a row",
				"    { \"wait\": 2 },\n    " + kArrow + ",\n    { \"wait\": 1 },\n    { \"wait\": 0.5 }\n",
				"wait 2000ms, strike 0, hit 0, hud, wait 1000ms, wait 500ms", { 0 }, true },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.what);
			const auto read = scenario::ParseScenario(World(kBandit, c.shots), "/s/t.json");
			// Ends the test at the first case that can't be read; the trace above names which one
			// it was.
			ASSERT_TRUE(read.scenario) << Describe(read.errors);
			EXPECT_EQ(StepsOf(*read.scenario), c.steps);
			std::vector<std::size_t> volleys;
			for (const auto& shot : read.scenario->shots)
				volleys.push_back(shot.volley);
			EXPECT_EQ(volleys, c.volleys);
			EXPECT_EQ(read.scenario->timed, c.timed);
		}
	}

	TEST(ScenarioReader, AHitPointIsKeptApartFromTheImpactPoint)
	{
		// Gives both a node and a hitPoint: the node says where the arrow strikes, the hitPoint
		// where the game's hit is said to land.
		const auto read = scenario::ParseScenario(
			World(kBandit, "    { \"target\": \"bandit\", \"node\": \"NPC Head [Head]\", \"hitPoint\": [1, 2, 3] }\n"), "/s/t.json");
		ASSERT_TRUE(read.scenario) << Describe(read.errors);
		const auto& shot = read.scenario->shots.at(0);
		EXPECT_FALSE(shot.point);  // the impact stays at the node
		ASSERT_TRUE(shot.hitPoint);
		EXPECT_EQ(*shot.hitPoint, (scenario::Vec3{ 1.0F, 2.0F, 3.0F }));
	}

	// The shots open on line 9 of the fixture.
	TEST(ScenarioReader, MistakesInVolleysHitPointsAndWaitsAreNamedWithTheirLines)
	{
		const auto inVolley = [](const std::string& entries) { return "    { \"volley\": [\n" + entries + "    ] }\n"; };
		const MistakeCase cases[] = {
			{ "a negative wait", World(kBandit, "    " + kArrow + ",\n    { \"wait\": -1 }\n"), 10,
				"shots[1].wait: a wait lasts from 0 to 86400 seconds" },
			{ "a wait beyond a day", World(kBandit, "    { \"wait\": 86401 },\n    " + kArrow + "\n"), 9,
				"shots[0].wait: a wait lasts from 0 to 86400 seconds" },
			{ "a wait a moment past a day, which a float would round to one",
				World(kBandit, "    { \"wait\": 86400.0000001 },\n    " + kArrow + "\n"), 9,
				"shots[0].wait: a wait lasts from 0 to 86400 seconds" },
			{ "a wait in words", World(kBandit, "    { \"wait\": \"soon\" },\n    " + kArrow + "\n"), 9,
				"shots[0].wait: expected a number, found the text \"soon\"" },
			{ "a shot written into a wait",
				World(kBandit, "    { \"wait\": 1,\n      \"target\": \"bandit\" },\n    " + kArrow + "\n"), 10,
				"shots[0].target: a wait holds nothing but \"wait\"; give a shot its own entry" },
			{ "only waits", World(kBandit, "    { \"wait\": 1 }\n"), 8, "shots: no arrow among the shots: nothing to play" },
			{ "a volley that is not a list", World(kBandit, "    { \"volley\": " + kArrow + " }\n"), 9,
				"shots[0].volley: expected a list [ ... ], found an object" },
			{ "an empty volley", World(kBandit, "    " + kArrow + ",\n    { \"volley\": [] }\n"), 10,
				"shots[1].volley: no arrow in the volley: nothing strikes" },
			{ "a volley of waits", World(kBandit, inVolley("      { \"wait\": 1 }\n")), 9,
				"shots[0].volley: no arrow in the volley: nothing strikes" },
			{ "a volley in a volley", World(kBandit, inVolley("      " + kArrow + ",\n      { \"volley\": [] }\n")), 11,
				"shots[0].volley[1]: a volley cannot hold another volley; list its arrows here" },
			{ "a bad wait in a volley", World(kBandit, inVolley("      " + kArrow + ",\n      { \"wait\": -2 }\n")), 11,
				"shots[0].volley[1].wait: a wait lasts from 0 to 86400 seconds" },
			{ "an arrow of a volley with a bad node",
				World(kBandit, inVolley("      { \"target\": \"bandit\", \"node\": \"NPC Head\" }\n")), 10,
				"shots[0].volley[0].node: \"bandit\" has no node \"NPC Head\"" },
			{ "a shot written into a volley",
				World(kBandit, "    { \"volley\": [ " + kArrow + " ],\n      \"name\": \"pair\" }\n"), 10,
				"shots[0].name: a volley holds nothing but \"volley\"" },
			{ "a hit point of two numbers",
				World(kBandit, "    " + kArrow + ",\n    { \"target\": \"bandit\", \"point\": [0, 0, 0], \"hitPoint\": [1, 2] }\n"),
				10, "shots[1].hitPoint: expected three numbers [x, y, z]" },
			{ "a hit point in a volley, in words",
				World(kBandit, inVolley("      { \"target\": \"bandit\", \"node\": \"NPC Head [Head]\", \"hitPoint\": \"there\" }\n")),
				10, "shots[0].volley[0].hitPoint: expected three numbers [x, y, z], found the text \"there\"" },
			{ "a hit point is not where the arrow strikes",
				World(kBandit, "    { \"target\": \"bandit\", \"hitPoint\": [1, 2, 3] }\n"), 9, "missing \"node\" or \"point\"" },
		};
		ExpectMistakes(cases);
	}

	// A wait or a volley with a stray key is still read: its other mistakes come in the same list.
	TEST(ScenarioReader, AStrayKeyBesideAWaitOrAVolleyHidesNoOtherMistake)
	{
		// Each entry has a stray key and a second mistake: a reader that stopped at the stray key
		// would miss the negative wait and the bad node.
		const auto errors = Errors(World(kBandit,
			"    { \"wait\": -1, \"name\": \"pause\" },\n"                                   // 9
			"    { \"volley\": [\n"                                                         // 10
			"      { \"target\": \"bandit\", \"node\": \"Head\" }\n"                        // 11
			"    ], \"target\": \"bandit\" }\n"));                                          // 12
		std::vector<std::pair<std::size_t, std::string>> got;
		// Keeps only the path in front of the first colon, since the wording is checked by the
		// cases above.
		for (const auto& e : errors)
			got.emplace_back(e.line, e.message.substr(0, e.message.find(':')));
		EXPECT_EQ(got, (std::vector<std::pair<std::size_t, std::string>>{
						   { 9, "shots[0].name" }, { 9, "shots[0].wait" }, { 11, "shots[1].volley[0].node" }, { 12, "shots[1].target" } }))
			<< Describe(errors);
	}
}
