// Reading the player and the actors: their base records, bodies, armour and magic.
#include "ReadParts.h"

#include "scenario/Skeleton.h"

namespace scenario::detail
{
	namespace
	{
		// Reader.Object reports a key missing from this list as unknown but reading goes on, so a
		// key that ReadActor or one of its helpers starts to read must be added here too.
		constexpr std::string_view kActorKeys[] = { "editorID", "name", "race", "sex", "keywords",
			"template", "health", "position", "velocity", "flight", "controller", "skeleton", "armor", "effects", "dead" };

		// The order matters: ReadActor casts a word's position here straight to
		// RE::Actor::FlyState, so "hovering" becomes the value 3. Adding or moving a word shifts
		// the states after it.
		constexpr std::string_view kFlight[] = { "none", "takeOff", "cruising", "hovering", "landing",
			"perching", "action" };

		// A hand-written node and its children; the names go to `names`.
		bool ReadNode(Reader& reader, const Json& value, const std::string& path, Node& node, std::set<std::string>& names)
		{
			// False only for a value that is not an object. An unknown key is reported, yet the
			// node is still read and kept in the tree.
			if (!reader.Object(value, path, { "name", "offset", "hitbox", "children" }))
				return false;
			// Require reports a missing name and Get one of the wrong type, so either mistake is
			// reported once. The node stays in the tree even when its name is refused.
			if (reader.Require(value, path, "name") && reader.Get(value, path, "name", node.name)) {
				// The report and the runner take an empty node name for "no node", and the game's
				// names end at a NUL: one inside would cut the name short.
				if (node.name.empty())
					reader.Error(Member(path, "name"), "a node needs a name");
				else if (node.name.find('\0') != std::string::npos)
					reader.Error(Member(path, "name"), "a node's name cannot hold a NUL character (\\u0000)");
				else if (!names.insert(node.name).second)
					reader.Error(Member(path, "name"), "a second node named \"" + node.name + "\" in this skeleton");
			}
			reader.Get(value, path, "offset", node.offset);
			reader.Get(value, path, "hitbox", node.hitbox);
			if (reader.Has(value, "children") && reader.Array(value.at("children"), Member(path, "children"))) {
				const auto& children = value.at("children");
				for (std::size_t i = 0; i < children.size(); ++i) {
					Node child;
					// Depth first: the child is read with its whole subtree before it is moved
					// into its parent. All levels share `names`, which makes a name unique across
					// the skeleton and not just among siblings.
					if (ReadNode(reader, children[i], Element(Member(path, "children"), i), child, names))
						node.children.push_back(std::move(child));
				}
			}
			return true;
		}

		void Humanoid(const Actor& actor, Names& names)
		{
			// CheckNode in the shots' reader looks here to choose its message: near matches for a
			// humanoid, the full list of nodes for a custom skeleton.
			names.humanoids.insert(actor.id);
			// Leaf nodes are left out, so a shot that names one is refused as naming an unknown
			// node.
			for (const auto& node : HumanoidSkeleton())
				if (!node.leaf)
					names.nodes[actor.id].insert(node.name);
		}

		void ReadSkeleton(Reader& reader, const Json& value, const std::string& path, Actor& actor, Names& names)
		{
			// With no "skeleton" key the humanoid's node names are registered, and actor.skeleton
			// keeps the value it was constructed with.
			if (!reader.Has(value, "skeleton")) {
				Humanoid(actor, names);
				return;
			}
			const auto& skeleton = value.at("skeleton");
			const auto where = Member(path, "skeleton");
			if (skeleton.is_object()) {
				actor.skeleton = Skeleton::kCustom;
				// Indexing the map creates this actor's set even if the node turns out faulty.
				// Each actor has its own set, so two actors may use the same node names.
				ReadNode(reader, skeleton, where, actor.root, names.nodes[actor.id]);
				return;
			}
			std::size_t kind = 0;
			// On a bad word no entry is made in names.nodes. CheckNode passes over a target
			// without an entry, so one mistake here does not bring a second one at every shot.
			if (!reader.Choice(value, path, "skeleton", { "humanoid", "none" }, kind))
				return;
			// For "none" the bare names.nodes[actor.id] below is not idle: it creates an empty
			// set, which CheckNode reads as "has no skeleton", while a missing entry would skip
			// the check.
			actor.skeleton = kind == 0 ? Skeleton::kHumanoid : Skeleton::kNone;
			if (actor.skeleton == Skeleton::kHumanoid)
				Humanoid(actor, names);
			else
				names.nodes[actor.id];
		}

		void ReadArmor(Reader& reader, const Json& value, const std::string& path, Actor& actor, const Names& names)
		{
			if (!reader.Has(value, "armor") || !reader.Array(value.at("armor"), Member(path, "armor")))
				return;
			const auto& items = value.at("armor");
			for (std::size_t i = 0; i < items.size(); ++i) {
				const auto where = Element(Member(path, "armor"), i);
				Worn worn;
				if (items[i].is_string()) {
					// The short form, a bare text, sets only the item; count and worn keep the
					// defaults of Worn.
					worn.item = items[i].get<std::string>();
					CheckReference(reader, where, worn.item, names.armor, "armour", "armor");
				} else if (reader.Object(items[i], where, { "item", "count", "worn" })) {
					if (reader.Require(items[i], where, "item") && reader.Get(items[i], where, "item", worn.item))
						CheckReference(reader, Member(where, "item"), worn.item, names.armor, "armour", "armor");
					reader.Get(items[i], where, "count", worn.count);
					std::size_t how = 0;
					// Same order as the words given to Choice below: "left" gives index 1 and so
					// kWornLeft.
					constexpr sim::Worn kWorn[] = { sim::Worn::kWorn, sim::Worn::kWornLeft, sim::Worn::kNo };
					if (reader.Choice(items[i], where, "worn", { "worn", "left", "no" }, how))
						worn.worn = kWorn[how];
				} else {
					continue;
				}
				actor.armor.push_back(std::move(worn));
			}
		}

		void ReadEffects(Reader& reader, const Json& value, const std::string& path, Actor& actor, const Names& names)
		{
			if (!reader.Has(value, "effects") || !reader.Array(value.at("effects"), Member(path, "effects")))
				return;
			const auto& effects = value.at("effects");
			for (std::size_t i = 0; i < effects.size(); ++i) {
				const auto where = Element(Member(path, "effects"), i);
				if (!reader.Object(effects[i], where, { "effect", "caster", "elapsed", "magnitude", "duration", "inactive" }))
					continue;
				// Only "effect" is required. An entry with a faulty member is still added, since
				// the mistake is already reported.
				ActiveEffect effect;
				if (reader.Require(effects[i], where, "effect") && reader.Get(effects[i], where, "effect", effect.effect))
					CheckReference(reader, Member(where, "effect"), effect.effect, names.magicEffects, "magic effect",
						"magicEffects");
				if (reader.Get(effects[i], where, "caster", effect.caster))
					CheckReference(reader, Member(where, "caster"), effect.caster, names.actors, "actor", "actors");
				reader.Get(effects[i], where, "elapsed", effect.elapsed);
				reader.Get(effects[i], where, "magnitude", effect.magnitude);
				reader.Get(effects[i], where, "duration", effect.duration);
				reader.Get(effects[i], where, "inactive", effect.inactive);
				actor.effects.push_back(std::move(effect));
			}
		}

		void ReadActor(Reader& reader, const Json& value, const std::string& path, Actor& actor, Names& names)
		{
			if (!reader.Object(value, path, kActorKeys)) {
				// The actor's id may already be known to shots and references, so it gets the
				// default body's node names although nothing else of it can be read.
				Humanoid(actor, names);
				return;
			}
			reader.Get(value, path, "editorID", actor.editorID);
			// Must follow the reading of editorID. An actor under the id "guard" with neither key
			// gets "guard" for both, because ReadActors presets editorID to the id.
			if (!reader.Get(value, path, "name", actor.name))
				actor.name = actor.editorID;
			if (actor.editorID.empty())
				reader.Error(Member(path, "editorID"), "an editor ID cannot be empty");
			else
				DeclareEditorID(reader, names, Member(path, "editorID"), actor.editorID);
			if (reader.Get(value, path, "race", actor.race))
				CheckReference(reader, Member(path, "race"), actor.race, names.races, "race", "races");
			std::size_t sex = 0;
			if (reader.Choice(value, path, "sex", { "male", "female" }, sex))
				actor.female = sex == 1;
			// The result is ignored on purpose: the getter keeps the valid texts of a partly wrong
			// list, and those are still noted.
			reader.Get(value, path, "keywords", actor.keywords);
			NoteKeywords(names, path, actor.keywords);
			if (reader.Get(value, path, "template", actor.faceTemplate)) {
				// The actor's own id is among the known ones, so CheckReference lets it pass and
				// the second test has to catch it.
				if (CheckReference(reader, Member(path, "template"), actor.faceTemplate, names.actors, "actor", "actors") &&
					actor.faceTemplate == actor.id)
					reader.Error(Member(path, "template"), "an actor cannot be its own template");
			}
			reader.Get(value, path, "health", actor.health);
			reader.Get(value, path, "position", actor.position);
			reader.Get(value, path, "velocity", actor.velocity);
			std::size_t flight = 0;
			if (reader.Choice(value, path, "flight", kFlight, flight))
				actor.fly = static_cast<RE::Actor::FlyState>(flight);
			if (reader.Has(value, "controller")) {
				const auto& controller = value.at("controller");
				const auto where = Member(path, "controller");
				// Either true or false, or an object giving the half sizes; any other type is
				// reported by Object as not being an object.
				if (controller.is_boolean()) {
					actor.controller = controller.get<bool>();
				} else if (reader.Object(controller, where, { "halfWidth", "halfHeight" })) {
					reader.Get(controller, where, "halfWidth", actor.halfWidth);
					reader.Get(controller, where, "halfHeight", actor.halfHeight);
				}
			}
			ReadSkeleton(reader, value, path, actor, names);
			ReadArmor(reader, value, path, actor, names);
			ReadEffects(reader, value, path, actor, names);
			reader.Get(value, path, "dead", actor.dead);
		}
	}

	// The races, armour and magic effects must already be in `names`, or every reference to them
	// is reported as unknown. In turn this fills the actors and their nodes, which ReadShots
	// checks against.
	void ReadActors(Reader& reader, const Json& root, Scenario& scenario, Names& names)
	{
		names.actors.insert(kPlayer);
		const Json none = Json::object();
		// Both branches are const lvalues, so this binds a reference without copying the tree;
		// `none` must therefore stay a named local that outlives it.
		const auto& actors = reader.Has(root, "actors") ? root.at("actors") : none;
		if (!actors.is_object()) {
			reader.Error("actors", "expected an object { \"id\": { ... }, ... }");
		} else {
			// A first pass collects every id before any actor is read, so that a template or
			// caster may name an actor that comes later.
			for (const auto& [id, value] : actors.items()) {
				if (id == kPlayer)
					reader.Error(Member("actors", id), "the player is described in \"player\", not among the actors");
				else if (id.empty())
					reader.Error(Member("actors", id), "an actor id cannot be empty");
				else
					names.actors.insert(id);
			}
		}

		// Set before ReadActor, which uses the id for its checks and falls back to the editor ID
		// for a missing name.
		scenario.player.id = kPlayer;
		scenario.player.editorID = "Player";
		scenario.player.name = "Player";
		// The player is read even when "actors" has the wrong type, so that its mistakes are
		// listed too. Without a "player" key the empty object leaves the defaults.
		ReadActor(reader, reader.Has(root, "player") ? root.at("player") : none, "player", scenario.player, names);

		if (!actors.is_object())
			return;
		for (const auto& [id, value] : actors.items()) {
			// Both cases were reported in the first pass; here they are only skipped.
			if (id == kPlayer || id.empty())
				continue;
			Actor actor;
			actor.id = id;
			actor.editorID = id;
			ReadActor(reader, value, Member("actors", id), actor, names);
			// nlohmann::json keeps object keys sorted, so the actors are stored in the order of
			// their ids, not in the order they were written.
			scenario.actors.push_back(std::move(actor));
		}
	}
}
