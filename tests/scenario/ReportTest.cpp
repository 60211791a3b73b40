// What the report says the game did, on small worlds written here: a trap's arrow, a dead
// target and a cleared impact override explained, and the plug-in's pending-hit queue at
// work (which hit took which entry, which entry expired), in the text and in
// --json alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimCommands.h"

namespace
{
	using namespace scenario_test;

	// Head: x2 with a bloody impact, then (Continue) x1.5 with an ImpactData that names a
	// weapon, which clears the override. Neck: x3 with the bloody impact. Hand: x0.5.
	constexpr const char* kIni =
		"[Version]\nMajor = 2\n"
		"[Location10]\nRegexp = NPC Head \\[Head\\]\nMultiplier = 2.0\nImpactData = BloodImpact\nContinue = true\n"
		"[Location20]\nRegexp = NPC Head \\[Head\\]\nMultiplier = 1.5\nImpactData = HuntingBow\n"
		"[Location30]\nRegexp = NPC Neck \\[Neck\\]\nMultiplier = 3.0\nImpactData = BloodImpact\n"
		"[Location40]\nRegexp = NPC [LR] Hand \\[[LR]Hnd\\]\nMultiplier = 0.5\n";

	// A world of a bandit at (0, 1000, 0), a corpse and an archer, and `shots` (the inside of
	// the list), with kIni beside it.
	class Fixture
	{
	public:
		explicit Fixture(const std::string& shots)
		{
			support::WriteFile(_dir.path() / "rules.ini", kIni);
			support::WriteFile(File(),
				"{\n  \"ini\": \"rules.ini\",\n"
				"  \"races\": { \"NordRace\": { \"keywords\": [\"ActorTypeNPC\"] } },\n"
				"  \"weapons\": { \"HuntingBow\": {} },\n"
				"  \"impacts\": [\"BloodImpact\", \"FleshImpact\"],\n"
				"  \"actors\": {\n"
				"    \"bandit\": { \"race\": \"NordRace\", \"position\": [0, 1000, 0], \"health\": 100000 },\n"
				"    \"corpse\": { \"race\": \"NordRace\", \"position\": [300, 1000, 0], \"dead\": true },\n"
				"    \"archer\": { \"race\": \"NordRace\", \"position\": [0, -500, 0] }\n"
				"  },\n"
				"  \"shots\": [\n" +
					shots + "\n  ]\n}\n");
		}

		[[nodiscard]] std::string File() const { return (_dir.path() / "world.json").string(); }

		// The report as JSON; fails the test when the run does not succeed.
		[[nodiscard]] Json Report() const
		{
			auto played = RunJson(File());
			EXPECT_EQ(played.child.exitCode, 0) << played.child.Describe();
			return played.report;
		}

		// The text report, each shot's part apart: [0] is the heading and the summary.
		[[nodiscard]] std::vector<std::string> Text() const
		{
			const auto result = Sim({ "run", File() });
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
			// Windows' line ends read as Linux's.
			std::string out;
			for (const char c : result.out)
				if (c != '\r')
					out += c;
			std::vector<std::string> parts{ std::string{} };
			std::size_t number = 1;
			std::size_t from = 0;
			for (;;) {
				// Built piece by piece: "\n" + a temporary trips GCC 12's -Wrestrict at -O3.
				std::string heading = "\n";
				heading += std::to_string(number);
				heading += ". ";
				const auto next = out.find(heading, from);
				if (next == std::string::npos)
					break;
				parts.back() += out.substr(from, next - from);
				parts.emplace_back();
				from = next + 1;
				++number;
			}
			parts.back() += out.substr(from);
			return parts;
		}

	private:
		support::TempDir _dir;
	};

	// An arrow of the player's at `node`, with more keys.
	std::string Arrow(const std::string& name, const std::string& node, const std::string& more = "")
	{
		return "{ \"name\": \"" + name + "\", \"shooter\": \"player\", \"target\": \"bandit\", \"node\": \"" + node + "\"" +
		       (more.empty() ? "" : ", " + more) + " }";
	}

	// The line of `part` under the report's label, e.g. "pending"; empty when there is none.
	std::string LineOf(const std::string& part, const std::string& label)
	{
		const auto at = part.find("\n   " + label + " ");
		if (at == std::string::npos)
			return {};
		const auto end = part.find('\n', at + 1);
		return part.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
	}

	void ExpectIn(const std::string& line, const std::string& text)
	{
		EXPECT_NE(line.find(text), std::string::npos) << "expected \"" << text << "\" in\n" << line;
	}

	std::vector<std::size_t> Shots(const Json& entries)
	{
		std::vector<std::size_t> out;
		for (const auto& entry : entries)
			out.push_back(entry["shot"].is_null() ? 0 : entry["shot"].get<std::size_t>());
		return out;
	}

	TEST(Report, ExplainsATrapsArrowADeadTargetAndAClearedImpactOverride)
	{
		const Fixture world{ "    " + Arrow("cleared", "NPC Head [Head]", "\"gameImpact\": \"FleshImpact\"") + ",\n" +
							 "    { \"name\": \"trap\", \"target\": \"bandit\", \"node\": \"NPC Neck [Neck]\" },\n" +
							 "    { \"name\": \"dead\", \"shooter\": \"player\", \"target\": \"corpse\", \"node\": \"NPC Neck "
							 "[Neck]\", \"impactResult\": \"impale\", \"damage\": 12 }" };
		const auto text = world.Text();
		ASSERT_EQ(text.size(), 4u) << text[0];

		// The second rule's ImpactData names a weapon: the first rule's impact is undone and the
		// game shows its own.
		ExpectIn(LineOf(text[1], "rules"), "Location10 (INI line 3) x2, Location20 (INI line 8) x1.5");
		ExpectIn(LineOf(text[1], "impact"),
			"FleshImpact; Location20 cleared the plug-in's impact override (its ImpactData names a form that is not an impact)");
		// The trap: the rule's multiplier, and why the hit kept its damage.
		ExpectIn(LineOf(text[2], "rules"), "Location30 (INI line 12) x3");
		ExpectIn(LineOf(text[2], "pending"), "none queued: the arrow has no shooter actor, so the game's hit keeps its damage; "
											 "the rules' x3 scaled only the damage the plug-in captured");
		ExpectIn(LineOf(text[2], "damage"), "10 -> 10 (x1)");
		// The dead: what the game alone did with the arrow and the damage.
		ExpectIn(LineOf(text[3], "struck"), "corpse is dead, and the plug-in ignores arrows that strike the dead; the game alone "
											"handled the arrow (impact result impale) and its hit (its full 12 damage)");
		EXPECT_EQ(LineOf(text[3], "pending"), "");

		const auto report = world.Report();
		const auto& cleared = ShotNamed(report, "cleared");
		EXPECT_EQ(cleared["impactCleared"], "Location20");
		EXPECT_EQ(cleared["impact"], "FleshImpact");
		EXPECT_EQ(cleared["ruleMultipliers"], (Json{ 2.0, 1.5 }));
		const auto& trap = ShotNamed(report, "trap");
		EXPECT_EQ(trap["pending"], (Json{ { "queued", false }, { "multiplier", 3.0 }, { "reason", "no shooter actor" } }));
		EXPECT_EQ(trap["hitTook"], nullptr);
		EXPECT_EQ(trap["damage"]["after"], 10.0);
		EXPECT_EQ(trap["impactCleared"], nullptr);
		const auto& dead = ShotNamed(report, "dead");
		EXPECT_FALSE(dead["handled"].get<bool>());
		EXPECT_EQ(dead["ignored"], "the target is dead");
		EXPECT_EQ(dead["pending"], nullptr);
		EXPECT_EQ(dead["impactResult"], "impale");
		EXPECT_EQ(dead["damage"]["after"], 12.0);
	}

	// What the JSON says of the queue for one shot: the entry it queued and that entry's end,
	// what its hit took, and what its hit purged.
	struct QueueCase
	{
		const char* shot;
		double damage;                      // after: the hit's scaling shows here
		std::size_t took;                   // the shot whose entry the hit took; 0: none
		std::size_t takenBy;                // the shot whose hit took this shot's entry; 0: none
		std::size_t expiredAt;              // the shot whose hit purged it; 0: not so
		std::vector<std::size_t> expired;   // purged by this shot's hit
	};

	void ExpectQueue(const Json& report, const QueueCase& c)
	{
		SCOPED_TRACE(c.shot);
		const auto& shot = ShotNamed(report, c.shot);
		ASSERT_TRUE(shot.contains("pending"));
		EXPECT_EQ(shot["damage"]["after"].get<double>(), c.damage);
		EXPECT_EQ(shot["hitTook"].is_null() ? 0 : shot["hitTook"]["shot"].get<std::size_t>(), c.took);
		const auto number = [](const Json& value) { return value.is_null() ? 0 : value.get<std::size_t>(); };
		EXPECT_EQ(number(shot["pending"]["takenBy"]), c.takenBy);
		EXPECT_EQ(number(shot["pending"]["expiredAt"]), c.expiredAt);
		EXPECT_EQ(Shots(shot["expired"]), c.expired);
	}

	// The match comes before the purge: an entry past its tenth of a second is still taken by
	// its hit. An entry is taken only at exactly its point; a hair's breadth off, it waits.
	TEST(Report, AHitTakesItsEntryLateButOnlyAtExactlyItsPoint)
	{
		const Fixture world{ "    { \"volley\": [\n"
							 "      " + Arrow("neck", "NPC Neck [Neck]", "\"point\": [0, 1000, 100]") + ",\n"
							 "      { \"wait\": 0.5 },\n"
							 "      " + Arrow("hand", "NPC R Hand [RHnd]", "\"point\": [0, 1000, 90]") + "\n"
							 "    ] },\n"
							 "    " + Arrow("a hair off", "NPC Neck [Neck]", "\"point\": [0, 1000, 100], \"hitPoint\": [0.001, 1000, 100]") + ",\n"
							 "    { \"wait\": 0.05 },\n"
							 "    " + Arrow("soon after", "NPC R Hand [RHnd]") + ",\n"
							 "    { \"wait\": 0.1 },\n"
							 "    " + Arrow("a tenth later", "NPC R Hand [RHnd]") };
		const auto report = world.Report();
		const QueueCase cases[] = {
			{ "neck", 30.0, 1, 1, 0, {} },  // taken 0.5 s after its impact
			{ "hand", 5.0, 2, 2, 0, {} },
			{ "a hair off", 10.0, 0, 0, 5, {} },
			{ "soon after", 5.0, 4, 4, 0, {} },  // 0.05 s: shot 3's entry is not yet due
			{ "a tenth later", 5.0, 5, 5, 0, { 3 } },
		};
		for (const auto& c : cases)
			ExpectQueue(report, c);
		const auto& volley = ShotNamed(report, "hand");
		EXPECT_EQ(volley["volley"], 1);
		EXPECT_NEAR(volley["strikeTime"].get<double>(), 0.5, 1e-6);
		EXPECT_NEAR(ShotNamed(report, "neck")["hitTime"].get<double>(), 0.5, 1e-6);
		EXPECT_TRUE(report["leftPending"].empty());

		const auto text = world.Text();
		ASSERT_EQ(text.size(), 6u) << text[0];
		ExpectIn(LineOf(text[1], "clock"), "strikes at 0 s, hit processed at 0.5 s");
		ExpectIn(LineOf(text[1], "hit"), "took its own pending hit (x3)");
		ExpectIn(LineOf(text[3], "hit"), "lands at (0.001, 1000, 100), not at the impact point; took no pending hit");
		ExpectIn(LineOf(text[3], "pending"), "x3 queued for the game's hit (place 1 in the queue, oldest first); no hit took it, "
											 "and it expired at the hit of shot 5");
		ExpectIn(LineOf(text[4], "pending"), "place 2 in the queue");
		ExpectIn(LineOf(text[5], "expired"), "the pending hit of shot 3 (x3), which no hit took, expired");
	}

	// Another shooter's entry at the very point is not the hit's; crossed hit points swap the
	// scalings; what no hit took is still queued at the end.
	TEST(Report, AHitTakesOnlyItsShootersEntryAndWhatNoneTookIsLeft)
	{
		const Fixture world{
			"    { \"volley\": [\n"
			"      { \"name\": \"archer's neck\", \"shooter\": \"archer\", \"target\": \"bandit\", \"node\": \"NPC Neck [Neck]\", "
			"\"point\": [0, 1000, 100] },\n"
			"      " + Arrow("player's hand", "NPC R Hand [RHnd]", "\"point\": [0, 1000, 100]") + ",\n"
			"      " + Arrow("player's neck", "NPC Neck [Neck]", "\"point\": [0, 1000, 110], \"hitPoint\": [0, 1000, 120]") + ",\n"
			"      " + Arrow("player's other hand", "NPC L Hand [LHnd]", "\"point\": [0, 1000, 120], \"hitPoint\": [0, 1000, 110]") + ",\n"
			"      " + Arrow("stray", "NPC Head [Head]", "\"hitPoint\": [0, 0, 0]") + "\n"
			"    ] }" };
		const auto report = world.Report();
		const QueueCase cases[] = {
			{ "archer's neck", 30.0, 1, 1, 0, {} },
			{ "player's hand", 5.0, 2, 2, 0, {} },
			{ "player's neck", 5.0, 4, 4, 0, {} },         // the other hand's x0.5
			{ "player's other hand", 30.0, 3, 3, 0, {} },  // the neck's x3
			{ "stray", 10.0, 0, 0, 0, {} },
		};
		for (const auto& c : cases)
			ExpectQueue(report, c);
		EXPECT_EQ(Shots(report["leftPending"]), std::vector<std::size_t>{ 5 });

		const auto text = world.Text();
		ASSERT_EQ(text.size(), 6u) << text[0];
		ExpectIn(LineOf(text[3], "hit"), "lands at (0, 1000, 120), not at the impact point; took the pending hit of shot 4 (x0.5)");
		ExpectIn(LineOf(text[3], "pending"), "; the hit of shot 4 took it");
		ExpectIn(LineOf(text[5], "pending"), "; no hit took it: still queued at the end");
		ExpectIn(text[5], "Still queued at the end, as no hit took them (the plug-in purges them at the next hit after they "
						  "expire):\n   the pending hit of shot 5 (x3)");
	}

	// 257 arrows strike before any of their hits: the queue grows, and every hit takes its own
	// arrow's x3, the first one's too.
	TEST(Report, ArrowsBeyondTheQueuesFirstSlotsKeepTheirMultipliers)
	{
		std::string arrows;
		for (int i = 0; i < 257; ++i)
			arrows += (i ? ",\n      " : "      ") + Arrow("arrow " + std::to_string(i + 1), "NPC Neck [Neck]");
		const Fixture world{ "    { \"volley\": [\n" + arrows + "\n    ] }" };
		const auto report = world.Report();
		EXPECT_EQ(ShotNamed(report, "arrow 257")["pending"]["place"], 256);
		for (const auto* name : { "arrow 1", "arrow 2", "arrow 257" }) {
			const auto& shot = ShotNamed(report, name);
			EXPECT_EQ(shot["damage"]["after"], 30.0) << name;
			EXPECT_EQ(shot["pending"]["takenBy"], shot["number"]) << name;
		}
		EXPECT_TRUE(report["leftPending"].empty());
	}
}
