// The configuration's pattern matcher against std::regex_match (ECMAScript, whole
// text) on every pattern and node name the hit evaluation meets: the shipped INI's
// and the fixtures', with near misses of each name.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HitWorld.h"
#include "pattern/Automaton.h"
#include "support/Child.h"

namespace
{
	void AddPatterns(std::vector<Settings::Pattern>& out, const Settings::ActorConditions& conditions)
	{
		out.push_back(conditions.EditorID);
		out.insert(out.end(), conditions.RaceInclude.begin(), conditions.RaceInclude.end());
		out.insert(out.end(), conditions.RaceExclude.begin(), conditions.RaceExclude.end());
	}

	// Every pattern the loaded configuration holds.
	std::vector<Settings::Pattern> ConfiguredPatterns()
	{
		std::vector<Settings::Pattern> out{ Settings::Options.LocationExclude, Settings::Options.PlayerNodeInclude };
		for (const auto& rule : Settings::LocationRules) {
			out.push_back(rule.Regexp);
			AddPatterns(out, rule.target);
			AddPatterns(out, rule.shooter);
		}
		return out;
	}

	// The fixtures' patterns, and shapes at the edge of the matcher's fast path.
	constexpr const char* kFixturePatterns[] = { "NPC Head \\[Head\\]", "NPC Head.*", ".*", "Head", "A|B|Deep", "A.*", "Bare",
		"A", "NPC L Calf \\[LClf\\]", "NPC Foot.*", "NPC L Foot.*", "NPC Head.*|NPC Neck.*", ".*Head.*", "NPC . Foot.*",
		"WEAPON|QUIVER", "", ".*.*", "A|", "|A", "Head.*|.*Head", "(NPC Head) \\[Head\\]", "NPC Spine[12]? \\[Spn[0-2]\\]",
		"SHIELD|Shield", "shield", "NPC L.*|NPC R.*", "[^ ]*", "NPC\\sHead.*", ".", "..*", "a.b",
		"(?:NPC )?Head.*", "NPC Head \\[Head\\]$", "^NPC.*" };

	std::set<std::string> NodeNames(RE::NiAVObject* root)
	{
		std::set<std::string> names;
		for (auto* node : sim::AllNodes(root))
			names.insert(std::string(node->name.view()));
		return names;
	}

	// Each name with the near misses a matcher gets wrong: case, a character more or
	// less at either end, and the line ends "." must not cross.
	std::set<std::string> WithNearMisses(const std::set<std::string>& names)
	{
		std::set<std::string> out;
		for (const auto& n : names) {
			out.insert(n);
			std::string upper = n;
			std::string lower = n;
			for (auto& ch : upper)
				ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
			for (auto& ch : lower)
				ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
			out.insert({ upper, lower, " " + n, n + " ", n + "\n", n + "\r", "\n" + n, "x" + n, n + "x" });
			if (!n.empty()) {
				out.insert(n.substr(1));
				out.insert(n.substr(0, n.size() - 1));
				out.insert(n.substr(0, n.size() / 2) + "\n" + n.substr(n.size() / 2));
			}
		}
		return out;
	}

	class PatternDifferential : public hit::World
	{
	};

	TEST_F(PatternDifferential, MatchesAsStdRegexMatchDoes)
	{
		Settings::ErrorSink sink;
		Settings::Parse(support::ReadFile(TARSIVEL_SHIPPED_INI), sink);
		ASSERT_TRUE(sink.errors.empty()) << sink.errors.front().message;
		ASSERT_FALSE(Settings::LocationRules.empty()) << "the shipped INI holds rules";

		auto patterns = ConfiguredPatterns();
		for (const auto* text : kFixturePatterns)
			patterns.push_back(Settings::Pattern::Compile(text));

		auto names = NodeNames(sim::BuildHumanoid({ 0, 0, 0 })->AsObject());
		for (const auto* extra : { "Root", "A", "A1", "B", "Bare", "Deep", "Leaf", "", "Plate", "Arm", "ShieldBack",
				 "SHIELDS", "ShieldGeometry", "Child", "Holder", "Mesh", "Head", "NordRace", "NordRaceVampire" })
			names.insert(extra);
		const auto texts = WithNearMisses(names);

		std::size_t compared = 0;
		std::size_t matched = 0;
		std::size_t fast = 0;
		for (const auto& pattern : patterns) {
			if (pattern.empty()) {
				// No pattern at all (an absent key): it matches nothing, not even "".
				for (const auto& text : texts)
					EXPECT_FALSE(pattern.Matches(text)) << "the empty pattern matched \"" << text << "\"";
				continue;
			}
			fast += pattern.fast() ? 1U : 0U;
			if (!pattern.fast())
				std::printf("through std::regex: %s\n", pattern.text().c_str());
			const std::regex reference(pattern.text(), std::regex::ECMAScript);
			for (const auto& text : texts) {
				const bool expected = std::regex_match(text, reference);
				EXPECT_EQ(pattern.Matches(text), expected) << "pattern \"" << pattern.text() << "\" text \"" << text << "\"";
				// The rule loop trusts the length mask to rule a text out.
				if (expected && pattern.fast()) {
					EXPECT_NE(pattern.automaton()->Lengths() & Settings::pattern::LengthBit(text.size()), 0u)
						<< "the length mask hides \"" << text << "\" from \"" << pattern.text() << "\"";
				}
				++compared;
				matched += expected ? 1U : 0U;
			}
		}
		EXPECT_GT(matched, 0u);
		EXPECT_GT(fast, 0u);
		std::printf("compared %zu pattern/text pairs (%zu matches), %zu patterns, %zu on the fast path\n", compared,
			matched, patterns.size(), fast);
	}
}
