// The picture's scenarios, and the measurement of their rounds of arrows. The humanoid's shape
// comes from the world's humanoid (HumanoidSkeleton), a creature's from its scenario.
#include "scenario/Picture.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace scenario
{
	namespace
	{
		constexpr const char* kTarget = "npc";
		// Every shot of every picture deals this damage before the rules, also where the
		// scenario's own shots name another. The captions print it too.
		constexpr float kArrowDamage = 20.0F;
		constexpr const char* kBow = "HuntingBow";
		constexpr const char* kArrow = "IronArrow";

		// The shots of a picture: one at each of its locations, from `shooter` with `weapon` and `ammo`.
		void AimAtEveryLocation(Picture& picture, const std::string& shooter, const std::string& weapon, const std::string& ammo)
		{
			// ActorPicture passes a copy of a whole scenario, so its own shots and steps must go
			// first. The new shots follow the order of Locations(), and Measured::Add later pairs
			// them with the report's shots by index.
			auto& s = picture.scenario;
			s.shots.clear();
			s.steps.clear();
			s.timed = false;
			s.heal = true;
			for (const auto* node : picture.Locations()) {
				Shot shot;
				shot.name = node->name;
				shot.shooter = shooter;
				shot.target = picture.target;
				shot.weapon = weapon;
				shot.ammo = ammo;
				shot.node = node->name;
				shot.damage = kArrowDamage;
				s.shots.push_back(std::move(shot));
			}
		}

		// The hand-written skeleton's nodes, placed as the world places them.
		void Walk(const Node& node, const std::string& parent, std::size_t depth, std::vector<SkeletonNode>& out)
		{
			// A parent is added before its children, the root at depth 0 and its children at depth
			// 1. Offsets are copied as written and not summed over the parents.
			out.push_back(SkeletonNode{ node.name, parent, node.offset, node.hitbox, false, depth });
			for (const auto& child : node.children)
				Walk(child, node.name, depth + 1, out);
		}

		template <class Forms>
		bool Declares(const Forms& forms, const std::string& editorID)
		{
			// The comparison is exact, so an ID in other letter case counts as undeclared.
			return std::any_of(forms.begin(), forms.end(), [&](const auto& form) { return form.editorID == editorID; });
		}

		std::string Joined(const std::vector<std::string>& items)
		{
			std::string text;
			for (const auto& item : items)
				text += (text.empty() ? "" : ", ") + item;
			return text;
		}

		// Gives one line such as "NordRace, male, no armour, base health 100". Armour counts only
		// when it is worn and its count is above zero; keywords and effects are left out when
		// there are none.
		std::string Describe(const Actor& actor)
		{
			std::vector<std::string> parts;
			parts.push_back(actor.race.empty() ? "no race" : actor.race);
			parts.push_back(actor.female ? "female" : "male");
			std::vector<std::string> worn;
			for (const auto& item : actor.armor)
				if (item.worn != sim::Worn::kNo && item.count > 0)
					worn.push_back(item.item);
			parts.push_back(worn.empty() ? "no armour" : "wearing " + Joined(worn));
			if (!actor.keywords.empty())
				parts.push_back("keywords " + Joined(actor.keywords));
			if (!actor.effects.empty())
				parts.push_back(fmt::format("{} active effect{}", actor.effects.size(), actor.effects.size() == 1 ? "" : "s"));
			parts.push_back(fmt::format("base health {:g}", actor.health));
			return Joined(parts);
		}
	}

	// The pointers lead into `skeleton`, so they hold only until that vector is changed.
	std::vector<const SkeletonNode*> Picture::Locations() const
	{
		std::vector<const SkeletonNode*> nodes;
		for (const auto& node : skeleton)
			if (node.hitbox && !node.leaf)
				nodes.push_back(&node);
		return nodes;
	}

	Picture DefaultPicture()
	{
		Picture picture;
		auto& s = picture.scenario;
		s.description = "The player's arrows against a default NPC, at every hit location";
		s.races.push_back(Race{ "NordRace", "Nord", { "ActorTypeNPC" } });
		s.weapons.push_back(Weapon{ kBow, "Hunting Bow", { "WeapTypeBow" }, 10, RE::ActorValue::kArchery });
		s.ammo.push_back(Ammo{ kArrow, "Iron Arrow", {}, false });
		s.player.id = kPlayer;
		s.player.editorID = "Player";
		s.player.name = "Player";
		s.player.race = "NordRace";
		Actor npc;
		npc.id = kTarget;
		npc.editorID = "DefaultNPC";
		npc.name = "Default NPC";
		npc.race = "NordRace";
		npc.position = { 0.0F, 1000.0F, 0.0F };
		s.actors.push_back(std::move(npc));
		picture.target = kTarget;
		// The skeleton must be in place before AimAtEveryLocation, which takes its shots from it;
		// with an empty one the picture would have no shots.
		picture.skeleton = HumanoidSkeleton();
		picture.shot = fmt::format("the player's arrows ({:g} damage, {}, {})", kArrowDamage, kBow, kArrow);
		// Written by hand, not built by Describe, so a change to the NPC above needs the same
		// change here.
		picture.subject = "a default NPC (NordRace, male, no armour, base health 100)";
		AimAtEveryLocation(picture, kPlayer, kBow, kArrow);
		return picture;
	}

	// On failure the result is empty and `error` says why; on success `error` is left as it was.
	// The caller's scenario is only read, and all changes go to the copy in the picture.
	std::optional<Picture> ActorPicture(const Scenario& scenario, const std::string& actor, std::string& error)
	{
		const auto* target = FindActor(scenario, actor);
		if (!target) {
			std::vector<std::string> ids{ kPlayer };
			for (const auto& other : scenario.actors)
				ids.push_back(other.id);
			error = fmt::format("the scenario has no actor \"{}\" (it has {})", actor, Joined(ids));
			return std::nullopt;
		}
		Picture picture;
		picture.scenario = scenario;
		picture.target = actor;
		if (target->skeleton == Skeleton::kNone) {
			error = fmt::format("\"{}\" has no skeleton (\"skeleton\": \"none\"): there is nothing to draw", actor);
			return std::nullopt;
		}
		if (target->skeleton == Skeleton::kHumanoid)
			picture.skeleton = HumanoidSkeleton();
		else
			Walk(target->root, {}, 0, picture.skeleton);
		// Without a location there would be no shot to fire. The check also ensures that the
		// skeleton is not empty when its extent is measured below.
		if (picture.Locations().empty()) {
			error = fmt::format("no node of \"{}\"'s skeleton has a hitbox, so the game reports none as struck", actor);
			return std::nullopt;
		}
		// Drawn alive, whatever the scenario's shots made of it.
		auto* drawn = actor == kPlayer ? &picture.scenario.player : nullptr;
		// The actor is looked up again in the copy, because that is the one to change. `drawn` is
		// used until the subject is written, so nothing may be added to the copy's actors before
		// then; adding weapons or ammo does no harm.
		for (auto& other : picture.scenario.actors)
			if (other.id == actor)
				drawn = &other;
		drawn->dead = false;

		// As the scenario shoots it: its first shot at the actor, else the player's.
		std::string shooter, weapon, ammo;
		// A shot at the actor that names no shooter is passed over. The weapon and ammo of the
		// shot found may still be empty.
		const auto first = std::find_if(scenario.shots.begin(), scenario.shots.end(),
			[&](const Shot& shot) { return shot.target == actor && !shot.shooter.empty(); });
		if (first != scenario.shots.end()) {
			shooter = first->shooter;
			weapon = first->weapon;
			ammo = first->ammo;
		} else if (actor == kPlayer) {
			// The fallback shooter is the player, who would here be shooting at himself.
			error = "no shot of the scenario at the player names a shooter, so nobody shoots it";
			return std::nullopt;
		} else {
			shooter = kPlayer;
			weapon = kBow;
			ammo = kArrow;
			auto& s = picture.scenario;
			// Added only when missing, so a scenario that declares this ID itself keeps its own
			// weapon. The same goes for the ammo below.
			if (!Declares(s.weapons, kBow))
				s.weapons.push_back(Weapon{ kBow, "Hunting Bow", { "WeapTypeBow" }, 10, RE::ActorValue::kArchery });
			if (!Declares(s.ammo, kArrow))
				s.ammo.push_back(Ammo{ kArrow, "Iron Arrow", {}, false });
		}
		// Empty names are left out so that no stray comma remains: a shooter "bandit" with no
		// weapon and the ammo IronArrow reads "bandit's arrows (20 damage, IronArrow)".
		std::vector<std::string> with;
		if (!weapon.empty())
			with.push_back(weapon);
		if (!ammo.empty())
			with.push_back(ammo);
		picture.shot = fmt::format("{}'s arrows ({:g} damage{}{}){}", shooter, kArrowDamage, with.empty() ? "" : ", ", Joined(with),
			scenario.perks.empty() ? "" : " with the scenario's perks");
		picture.subject = fmt::format("{} of {} ({})", actor, scenario.path.string(), Describe(*drawn));

		// A creature longer than wide is seen from its side.
		if (target->skeleton == Skeleton::kCustom) {
			// The extent covers all nodes, also those without a hitbox. With x from -15 to 15 and
			// y from -40 to 60, 100 is more than 30 and the side view is chosen; equal extents do
			// not choose it.
			const auto [minX, maxX] = std::minmax_element(picture.skeleton.begin(), picture.skeleton.end(),
				[](const SkeletonNode& a, const SkeletonNode& b) { return a.offset[0] < b.offset[0]; });
			const auto [minY, maxY] = std::minmax_element(picture.skeleton.begin(), picture.skeleton.end(),
				[](const SkeletonNode& a, const SkeletonNode& b) { return a.offset[1] < b.offset[1]; });
			picture.side = maxY->offset[1] - minY->offset[1] > maxX->offset[0] - minX->offset[0];
		}
		AimAtEveryLocation(picture, shooter, weapon, ammo);
		return picture;
	}

	// Weighted by how many arrows got each multiplier: three at 1.0 and one at 2.0 give 5 / 4 =
	// 1.25. Without arrows it is 0, not 1.
	float Location::Mean() const
	{
		double sum = 0.0;
		for (const auto& [multiplier, count] : multipliers)
			sum += static_cast<double>(multiplier) * static_cast<double>(count);
		return arrows ? static_cast<float>(sum / static_cast<double>(arrows)) : 0.0F;
	}

	// An arrow to which no rule applied is counted under the empty text, so a location with that
	// entry alone is not ruled.
	bool Location::Ruled() const
	{
		return std::any_of(rules.begin(), rules.end(), [](const auto& entry) { return !entry.first.empty(); });
	}

	// Called once for each round, it adds to the counts already held, while the seed is that of
	// the latest report. The report must come from this picture's scenario, as shots are paired by
	// index; extra ones on either side are ignored.
	void Measured::Add(const Picture& picture, const Report& report)
	{
		seed = report.seed;
		const auto& shots = picture.scenario.shots;
		for (std::size_t i = 0; i < report.shots.size() && i < shots.size(); ++i) {
			const auto& shot = report.shots[i];
			const auto& node = shots[i].node;
			// Locations are keyed by the node aimed at, not the one the game counted, so two of
			// them may show the same struck node.
			auto found = std::find_if(locations.begin(), locations.end(), [&](const Location& l) { return l.node == node; });
			if (found == locations.end()) {
				Location location;
				location.node = node;
				for (const auto& bone : picture.skeleton)
					if (bone.name == node)
						location.offset = bone.offset;
				locations.push_back(std::move(location));
				// The push_back may have moved the vector's elements, so the iterator is taken
				// anew.
				found = locations.end() - 1;
			}
			auto& location = *found;
			// Overwritten by each arrow, so the last one added decides what is shown.
			location.struck = shot.handled ? shot.node : "(ignored)";
			// Grouped at four decimals: float products of the same rules are the same number.
			const float multiplier = shot.damageBefore != 0.0F ? std::round(shot.damageAfter / shot.damageBefore * 10000.0F) / 10000.0F
			                                                   : 1.0F;
			// Damage of 20 that became 29.99999 counts under 1.5. A shot with no damage to begin
			// with counts as 1.
			++location.multipliers[multiplier];
			// The names are joined in the order the shot lists them, so "A+B" and "B+A" are
			// counted apart.
			std::string rules;
			for (const auto& rule : shot.rules)
				rules += (rules.empty() ? "" : "+") + rule;
			++location.rules[rules];
			++location.arrows;
		}
		// The largest count at one location, not the sum: ten rounds with one shot at each of
		// twenty locations give 10, not 200.
		for (const auto& location : locations)
			arrows = std::max(arrows, location.arrows);
	}

	// Gives one note for each rule that applied to no arrow, in the order of `rules`. The reasons
	// are tried from the most direct to the broadest, and the first that fits is the one given.
	std::vector<std::string> RulesNotDrawn(const Picture& picture, const Measured& measured,
		const std::vector<Settings::LocationRule>& rules)
	{
		std::vector<std::string> notes;
		for (const auto& rule : rules) {
			const auto applied = std::any_of(measured.locations.begin(), measured.locations.end(), [&](const Location& location) {
				return std::any_of(location.rules.begin(), location.rules.end(), [&](const auto& entry) {
					// The plus signs at both ends make only whole names match: "Head" is found in
					// "+Arm+Head+" but not in "+Headshot+".
					return ("+" + entry.first + "+").find("+" + rule.name + "+") != std::string::npos;
				});
			});
			if (applied)
				continue;
			if (rule.Regexp.empty()) {
				notes.push_back(fmt::format("{}: no Regexp, so it never applies", rule.name));
				continue;
			}
			// What an arrow can be counted as striking: the locations, and the nodes they count as.
			const auto struck = std::any_of(measured.locations.begin(), measured.locations.end(), [&](const Location& location) {
				return rule.Regexp.Matches(location.node) || rule.Regexp.Matches(location.struck);
			});
			// Looks at all nodes of the skeleton, not just the locations, to tell a pattern that
			// fits a node no arrow is counted at from one that fits nothing.
			const auto drawn = std::any_of(picture.skeleton.begin(), picture.skeleton.end(),
				[&](const SkeletonNode& node) { return rule.Regexp.Matches(node.name); });
			if (struck)
				notes.push_back(fmt::format("{}: its pattern {} matches a node drawn, but it never applied to these arrows "
											"(its conditions or its chance)",
					rule.name, rule.Regexp.text()));
			else if (drawn)
				notes.push_back(fmt::format("{}: its pattern {} matches only nodes without a hitbox, which the game never "
											"reports as struck",
					rule.name, rule.Regexp.text()));
			else
				notes.push_back(fmt::format("{}: its pattern {} matches no node drawn", rule.name, rule.Regexp.text()));
		}
		return notes;
	}
}
