// tarsivel-sim draw: the shipped multipliers on the humanoid, a picture that follows its INI, a
// scenario's creature with its own nodes and the conditions it meets, the rules no node drawn
// received, the look of "no rule", a subtitle that wraps, and paths as given.
#include <gtest/gtest.h>

#include <regex>

#include "SimCommands.h"

namespace
{
	using namespace scenario_test;

	struct Drawn
	{
		double multiplier{ 0.0 };
		bool ruled{ false };
	};

	// Each location of the picture, read back from the SVG.
	std::map<std::string, Drawn> Locations(const std::string& svg)
	{
		std::map<std::string, Drawn> out;
		const std::regex location(R"re(<g class="location( no-rule)?" data-node="([^"]*)" data-multiplier="([^"]*)")re");
		for (auto it = std::sregex_iterator(svg.begin(), svg.end(), location); it != std::sregex_iterator(); ++it)
			out[(*it)[2]] = Drawn{ std::stod((*it)[3]), !(*it)[1].matched };
		return out;
	}

	std::vector<std::string> Matches(const std::string& text, const std::string& pattern)
	{
		std::vector<std::string> out;
		const std::regex re(pattern);
		for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
			out.push_back((*it)[1]);
		return out;
	}

	// The subtitle's lines, joined at the blanks they were cut at.
	std::string Subtitle(const std::string& svg)
	{
		std::string joined;
		for (const auto& line : Matches(svg, R"re(<tspan x="20" dy="[0-9.]+">([^<]*)</tspan>)re"))
			joined += (joined.empty() ? "" : " ") + line;
		return joined;
	}

	std::string Edited(std::string text, const std::string& from, const std::string& to, const std::string& anchor)
	{
		const auto at = text.find(from, text.find(anchor));
		EXPECT_NE(at, std::string::npos) << from;
		return at == std::string::npos ? text : text.replace(at, from.size(), to);
	}

	TEST(DrawCommand, ThePictureShowsTheShippedMultipliersWithALegend)
	{
		support::TempDir dir;
		const auto svg = dir.path() / "skeleton.svg";
		const auto result = Sim({ "draw", "-o", svg.string() });
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		const auto text = support::ReadFile(svg);
		EXPECT_EQ(text.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
		EXPECT_NE(text.find("</svg>"), std::string::npos);
		const auto m = Locations(text);
		EXPECT_EQ(m.size(), 21u);  // every node with a hitbox
		const std::pair<const char*, double> ruled[] = {
			{ "NPC Head [Head]", 2.5 },       // Location30: arrows to a bare head
			{ "NPC Neck [Neck]", 2.0 },       // Location40
			{ "NPC Spine1 [Spn1]", 1.0 },     // Location60, a rule of x1
			{ "NPC R Forearm [RLar]", 0.75 },  // Location70
			{ "NPC L Hand [LHnd]", 0.5 },     // Location80
			{ "NPC R Calf [RClf]", 0.75 },    // Location90
			{ "NPC L Foot [Lft ]", 0.5 },     // Location100
			{ "ShieldGeometry", 0.2 },        // Location110, through its parent SHIELD
		};
		for (const auto& [node, multiplier] : ruled) {
			EXPECT_TRUE(m.at(node).ruled) << node;
			EXPECT_DOUBLE_EQ(m.at(node).multiplier, multiplier) << node;
		}
		// No rule is x1 too, but looks apart from Location60's x1.
		EXPECT_FALSE(m.at("NPC L Clavicle [LClv]").ruled);
		EXPECT_DOUBLE_EQ(m.at("NPC L Clavicle [LClv]").multiplier, 1.0);
		const auto fills = Matches(text, R"re(data-node="NPC (?:L Clavicle \[LClv\]|Spine1 \[Spn1\])"[^>]*><title>[^<]*</title><circle [^>]*fill="([^"]*)")re");
		ASSERT_EQ(fills.size(), 2u) << text;
		EXPECT_NE(fills[0], fills[1]);
		EXPECT_NE(text.find("class=\"no-rule-key\""), std::string::npos);
		// Location50 applies to one upper-chest arrow in about five (x2.5), Location60 to the rest.
		EXPECT_GT(m.at("NPC Spine2 [Spn2]").multiplier, 1.0);
		EXPECT_LT(m.at("NPC Spine2 [Spn2]").multiplier, 2.5);
		EXPECT_NE(text.find("Location50 or Location60"), std::string::npos);
		EXPECT_NE(text.find("<linearGradient id=\"scale\""), std::string::npos);
		EXPECT_NE(text.find(">x3</text>"), std::string::npos);  // the legend's top
		EXPECT_NE(result.out.find("NPC L Clavicle [LClv]    no rule"), std::string::npos) << result.out;
	}

	// The root is the actor's place on the ground: a point, and no bone leads from it.
	TEST(DrawCommand, TheRootIsAPointAndNoLimb)
	{
		support::TempDir dir;
		const auto svg = dir.path() / "skeleton.svg";
		ASSERT_EQ(Sim({ "draw", "-o", svg.string(), "--arrows", "1" }).exitCode, 0);
		const auto text = support::ReadFile(svg);
		const std::regex root(R"re(<circle class="root" cx="([0-9.]+)" cy="([0-9.]+)" r="3"[^>]*><title>NPC Root \[Root\]</title>)re");
		std::smatch at;
		ASSERT_TRUE(std::regex_search(text, at, root)) << text;
		// Each bone as "x y x y", its two ends.
		const auto bones = Matches(text, R"re(<line (x1="[0-9.]+" y1="[0-9.]+" x2="[0-9.]+" y2="[0-9.]+")/>)re");
		ASSERT_GT(bones.size(), 10u);
		for (const auto& bone : bones) {
			EXPECT_EQ(bone.find("x1=\"" + at[1].str() + "\" y1=\"" + at[2].str() + "\""), std::string::npos) << bone;
			EXPECT_EQ(bone.find("x2=\"" + at[1].str() + "\" y2=\"" + at[2].str() + "\""), std::string::npos) << bone;
		}
	}

	TEST(DrawCommand, ThePictureFollowsTheIni)
	{
		support::TempDir dir;
		const auto ini = dir.path() / "Tarsivel.ini";
		support::WriteFile(ini, Edited(support::ReadFile(DataFile("Tarsivel.ini")), "Multiplier = 0.5", "Multiplier = 5.0", "[Location80]"));
		const auto svg = dir.path() / "hands.svg";
		const auto result = Sim({ "draw", "--ini", ini.string(), "-o", svg.string(), "--arrows", "5" });
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		const auto text = support::ReadFile(svg);
		const auto m = Locations(text);
		EXPECT_DOUBLE_EQ(m.at("NPC L Hand [LHnd]").multiplier, 5.0);
		EXPECT_DOUBLE_EQ(m.at("NPC R Hand [RHnd]").multiplier, 5.0);
		EXPECT_NE(text.find(">x5</text>"), std::string::npos);  // the scale grows to the largest
		EXPECT_NE(text.find("5 arrows per location"), std::string::npos);
	}

	// A creature of a scenario, its own nodes drawn with their multipliers: a rule of its tail,
	// one on its worn helmet's keyword, one by the scenario's perk, one for bolts its shooter does
	// not shoot, and one for the humanoid's head, which it lacks.
	TEST(DrawCommand, AScenariosCreatureIsDrawnWithItsOwnNodesAndConditions)
	{
		support::TempDir dir;
		support::WriteFile(dir.path() / "wyrm.ini",
			"[Version]\nMajor = 2\n"
			"[Location10]\nRegexp = Wyrm Tail\nMultiplier = 3.0\n"
			"[Location20]\nRegexp = Wyrm Head\nKeywordInclude = E:ArmorHelmet\nMultiplier = 0.5\n"
			"[Location30]\nRegexp = Wyrm Body\nUsePerkCondition = WyrmSlayer\nMultiplier = 2.0\n"
			"[Location40]\nRegexp = Wyrm Wing\nAmmoType = 2\nMultiplier = 5.0\n"
			"[Location50]\nRegexp = NPC Head \\[Head\\]\nMultiplier = 2.5\n");
		support::WriteFile(dir.path() / "wyrm.json",
			"{\n  \"ini\": \"wyrm.ini\",\n"
			"  \"races\": { \"WyrmRace\": {} },\n"
			"  \"armor\": { \"WyrmHelm\": { \"keywords\": [\"ArmorHelmet\"] } },\n"
			"  \"weapons\": { \"LongBow\": {} },\n  \"ammo\": { \"SteelArrow\": {} },\n"
			"  \"perks\": { \"WyrmSlayer\": { \"conditions\": [ { \"function\": \"GetIsRace\", \"race\": \"WyrmRace\", \"on\": \"target\" } ] } },\n"
			"  \"actors\": { \"wyrm\": { \"race\": \"WyrmRace\", \"position\": [0, 800, 0], \"armor\": [\"WyrmHelm\"], \"dead\": true,\n"
			"    \"skeleton\": { \"name\": \"Wyrm Root\", \"offset\": [0, 0, 0], \"children\": [\n"
			"      { \"name\": \"Wyrm Body\", \"offset\": [0, 0, 40], \"hitbox\": true, \"children\": [\n"
			"        { \"name\": \"Wyrm Tail\", \"offset\": [0, -90, 30], \"hitbox\": true },\n"
			"        { \"name\": \"Wyrm Head\", \"offset\": [0, 70, 60], \"hitbox\": true },\n"
			"        { \"name\": \"Wyrm Wing\", \"offset\": [20, 0, 60], \"hitbox\": true } ] } ] } } },\n"
			"  \"shots\": [ { \"shooter\": \"player\", \"target\": \"wyrm\", \"weapon\": \"LongBow\", \"ammo\": \"SteelArrow\",\n"
			"    \"node\": \"Wyrm Tail\" } ]\n}\n");
		const auto svg = dir.path() / "wyrm.svg";
		const auto scenario = (dir.path() / "wyrm.json").string();
		const auto result = Sim({ "draw", "--scenario", scenario, "--actor", "wyrm", "-o", svg.string(), "--arrows", "3" });
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		const auto text = support::ReadFile(svg);
		const auto m = Locations(text);
		ASSERT_EQ(m.size(), 4u) << text;
		EXPECT_DOUBLE_EQ(m.at("Wyrm Tail").multiplier, 3.0);
		EXPECT_DOUBLE_EQ(m.at("Wyrm Head").multiplier, 0.5);  // it wears the helmet
		EXPECT_DOUBLE_EQ(m.at("Wyrm Body").multiplier, 2.0);  // the perk holds for its race
		EXPECT_FALSE(m.at("Wyrm Wing").ruled);                // arrows, not bolts
		// Shot as the scenario shoots it, and seen from the side: it is longer than it is wide.
		const auto subtitle = Subtitle(text);
		EXPECT_NE(subtitle.find("player's arrows (20 damage, LongBow, SteelArrow) with the scenario's perks against wyrm of " +
								scenario + " (WyrmRace, male, wearing WyrmHelm, base health 100), seen from its side"),
			std::string::npos)
			<< subtitle;
		const auto notes = Matches(text, R"re(<text class="not-drawn"[^>]*>([^<]*)</text>)re");
		EXPECT_EQ(notes, (std::vector<std::string>{
							 "Location40: its pattern Wyrm Wing matches a node drawn, but it never applied to these arrows (its "
							 "conditions or its chance)",
							 "Location50: its pattern NPC Head \\[Head\\] matches no node drawn" }));
		EXPECT_NE(result.out.find("Location50: its pattern NPC Head \\[Head\\] matches no node drawn"), std::string::npos)
			<< result.out;
	}

	// Paths stay as the user wrote them, and a long one wraps the subtitle instead of running off.
	TEST(DrawCommand, TheSubtitleWrapsAndPathsAreAsGiven)
	{
		support::TempDir dir;
		auto folder = dir.path();
		for (int i = 0; i < 6; ++i)
			folder /= "a-folder-with-a-rather-long-name-" + std::to_string(i);
		std::filesystem::create_directories(folder);
		const auto ini = folder / "Tarsivel.ini";
		std::filesystem::copy_file(DataFile("Tarsivel.ini"), ini);
		support::Sandbox sandbox;
		const auto result = support::RunProgram(sandbox, { support::SimPath().string(), "draw", "--ini", ini.string(), "-o",
															 "picture.svg", "--arrows", "1", "--plugin", support::PluginPath().string() });
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		EXPECT_TRUE(result.out.starts_with("Wrote picture.svg: 21 hit locations, 1 arrows each, with " + ini.string() + "\n"))
			<< result.out;
		const auto text = support::ReadFile(sandbox.GameDir() / "picture.svg");
		const auto lines = Matches(text, R"re(<tspan x="20" dy="[0-9.]+">([^<]*)</tspan>)re");
		ASSERT_GT(lines.size(), 1u) << text;
		std::string joined;
		for (const auto& line : lines) {
			EXPECT_LE(line.size(), 150u) << line;
			joined += line;
		}
		EXPECT_NE(joined.find(ini.string() + ":"), std::string::npos) << joined;
	}

	TEST(DrawCommand, ScenarioMistakesAreSaid)
	{
		const struct
		{
			std::vector<std::string> args;
			int exitCode;
			const char* says;
		} cases[] = {
			{ { "--scenario", DataFile("scenarios/trap.json") }, 2, "--scenario FILE and --actor ID go together" },
			{ { "--actor", "bandit" }, 2, "--scenario FILE and --actor ID go together" },
			{ { "--scenario", DataFile("scenarios/trap.json"), "--actor", "nobody" }, 4, "has no actor \"nobody\" (it has player" },
			{ { "--scenario", "missing.json", "--actor", "bandit" }, 4, "missing.json" },
			{ { "--arrows", "10001" }, 2, "--arrows 10001: at most 10000 arrows per location" },
		};
		for (const auto& c : cases) {
			std::vector<std::string> args{ "draw" };
			args.insert(args.end(), c.args.begin(), c.args.end());
			const auto result = Sim(args);
			EXPECT_EQ(result.exitCode, c.exitCode) << result.Describe();
			EXPECT_NE(result.err.find(c.says), std::string::npos) << result.Describe();
		}
	}
}
