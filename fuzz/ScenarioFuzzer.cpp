// A scenario file: ParseScenario over any bytes. It never throws; it gives a scenario exactly
// when it lists no mistake; the list stays within its bound, each mistake with a message and a
// line of the file; and an accepted scenario holds only what the reader promises the player
// of it: references that name something, steps that name a shot, numbers the game can take.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "FatalTrap.h"
#include "scenario/Read.h"

namespace
{
	void CheckFinite(float value, std::string_view what)
	{
		if (!std::isfinite(value))
			fuzz::Fail("an accepted scenario holds a number that is not finite", what);
	}

	void CheckFinite(const scenario::Vec3& v, std::string_view what)
	{
		for (const float c : v)
			CheckFinite(c, what);
	}

	// The game's names end at a NUL byte: a name holding one would be another, shorter name.
	void CheckNodeNames(const scenario::Node& node)
	{
		if (node.name.empty() || node.name.find('\0') != std::string::npos)
			fuzz::Fail("an accepted skeleton has a node without a whole name");
		for (const auto& child : node.children)
			CheckNodeNames(child);
	}

	void CheckAccepted(const scenario::Scenario& s, std::size_t lines)
	{
		std::set<std::string> actors{ scenario::kPlayer };
		for (const auto& actor : s.actors) {
			if (!actors.insert(actor.id).second)
				fuzz::Fail("two actors with one id", actor.id);
			CheckFinite(actor.health, "health");
			CheckFinite(actor.position, "position");
			CheckFinite(actor.velocity, "velocity");
			if (actor.skeleton == scenario::Skeleton::kCustom)
				CheckNodeNames(actor.root);
		}
		std::set<std::string> weapons, ammo;
		for (const auto& w : s.weapons)
			weapons.insert(w.editorID);
		for (const auto& a : s.ammo)
			ammo.insert(a.editorID);

		if (s.shots.empty())
			fuzz::Fail("an accepted scenario without a shot");
		for (const auto& shot : s.shots) {
			if (!actors.contains(shot.target))
				fuzz::Fail("a shot at a target that is no actor", shot.target);
			if (!shot.shooter.empty() && !actors.contains(shot.shooter))
				fuzz::Fail("a shot by a shooter that is no actor", shot.shooter);
			if (!shot.weapon.empty() && !weapons.contains(shot.weapon))
				fuzz::Fail("a shot with a weapon that is not listed", shot.weapon);
			if (!shot.ammo.empty() && !ammo.contains(shot.ammo))
				fuzz::Fail("a shot with ammunition that is not listed", shot.ammo);
			if (shot.node.empty() && !shot.point)
				fuzz::Fail("a shot that strikes nowhere", shot.name);
			CheckFinite(shot.damage, "damage");
			if (shot.damage < 0.0F)
				fuzz::Fail("a shot of negative damage");
			if (shot.line == 0 || shot.line > lines)
				fuzz::Fail("a shot on a line the file does not have", std::to_string(shot.line));
		}
		for (const auto& step : s.steps) {
			using Kind = scenario::Step::Kind;
			if ((step.kind == Kind::kStrike || step.kind == Kind::kHit) && step.shot >= s.shots.size())
				fuzz::Fail("a step that names no shot", std::to_string(step.shot));
			if (step.kind == Kind::kWait && !(step.seconds >= 0.0F && step.seconds <= scenario::kLongestWait))
				fuzz::Fail("a wait out of its range", std::to_string(step.seconds));
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::string_view text(reinterpret_cast<const char*>(data), size);
	const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;

	const auto read = scenario::ParseScenario(text, "/fuzz/scenarios/input.json");
	if (read.scenario.has_value() == !read.errors.empty())
		fuzz::Fail(read.scenario ? "a scenario accepted with mistakes listed" : "a scenario refused without a mistake");
	// The listed mistakes and the one line that counts the rest.
	if (read.errors.size() > scenario::kMaxListedMistakes + 1)
		fuzz::Fail("more mistakes listed than the bound", std::to_string(read.errors.size()));
	for (const auto& error : read.errors) {
		if (error.message.empty())
			fuzz::Fail("a mistake without a message");
		if (error.line > lines)
			fuzz::Fail("a mistake on a line the file does not have", std::to_string(error.line) + ": " + error.message);
	}
	if (read.scenario)
		CheckAccepted(*read.scenario, lines);
	return 0;
}
