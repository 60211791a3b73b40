// Building a scenario's world with the game's own builders: forms first, then base records,
// actors, their effects (whose casters must exist), perks, camera and widget.
#include "scenario/Play.h"

#include <algorithm>
#include <cctype>

#include "sim/Feedback.h"
#include "sim/Skeleton.h"

namespace scenario
{
	namespace
	{
		RE::NiPoint3 Point(const Vec3& v) { return { v[0], v[1], v[2] }; }

		// The character goes through unsigned char because std::tolower is undefined for negative
		// values, which a plain char may hold for bytes above 127.
		std::string Lower(std::string text)
		{
			std::transform(text.begin(), text.end(), text.begin(),
				[](unsigned char c) { return static_cast<char>(std::tolower(c)); });
			return text;
		}

		// Gives null for an unknown editor ID and, unlike operator[], adds nothing to the map. The
		// callers pass that null on in their records without checking it.
		template <class T>
		T* Find(const std::map<std::string, T*>& forms, const std::string& editorID)
		{
			const auto found = forms.find(editorID);
			return found == forms.end() ? nullptr : found->second;
		}

		// Turns the scenario's records into game forms and remembers them by name, so that later
		// steps can resolve references. The steps depend on each other: Forms fills the maps that
		// BaseRecords, Effects and Perks search, BaseRecords makes the `npcs` that ActorRecord
		// needs, and Effects needs the actors placed. It holds only a reference to the World,
		// which must outlive it.
		class Builder
		{
		public:
			explicit Builder(World& world) : _world(world) {}

			std::vector<RE::BGSKeyword*> Keywords(const std::vector<std::string>& names)
			{
				std::vector<RE::BGSKeyword*> keywords;
				for (const auto& name : names) {
					// The reference is to the map's own slot, which starts as null for a new name,
					// so the assignment below stores the keyword for later callers. Names that
					// differ only in case share one form, with the spelling met first as its
					// editor ID.
					auto& keyword = _keywords[Lower(name)];
					if (!keyword)
						keyword = Note(sim::MakeKeyword(name), name);
					keywords.push_back(keyword);
				}
				return keywords;
			}

			// Records the editor ID under the form's base pointer and hands the form back with its
			// own type, so a call can wrap a builder inside an assignment. The form is
			// dereferenced, so it must not be null.
			template <class T>
			T* Note(T* form, const std::string& editorID)
			{
				_world.editorIDs[form->AsForm()] = editorID;
				return form;
			}

			// Magic effects have to be made before the spells, whose effects are looked up among
			// them; a spell that names an unknown one gets a null effect.
			void Forms(const Scenario& s)
			{
				for (const auto& race : s.races)
					races[race.editorID] =
						Note(sim::MakeRace(sim::RaceSpec{ race.editorID, race.name, Keywords(race.keywords), 0 }), race.editorID);
				for (const auto& item : s.armor)
					armor[item.editorID] =
						Note(sim::MakeArmor(sim::ItemSpec{ item.editorID, item.name, Keywords(item.keywords), 0 }), item.editorID);
				for (const auto& weapon : s.weapons)
					_world.weapons[weapon.editorID] = Note(sim::MakeWeapon(sim::WeaponSpec{ weapon.editorID, weapon.name,
																Keywords(weapon.keywords), weapon.damage, weapon.skill, 0 }),
						weapon.editorID);
				for (const auto& ammo : s.ammo)
					_world.ammo[ammo.editorID] =
						Note(sim::MakeAmmo(sim::AmmoSpec{ ammo.editorID, ammo.name, Keywords(ammo.keywords), ammo.bolt, 0 }),
							ammo.editorID);
				for (const auto& effect : s.magicEffects) {
					sim::MagicEffectSpec record;
					record.editorID = effect.editorID;
					record.name = effect.name;
					record.archetype = effect.peakValueModifier ? RE::EffectSetting::Archetype::kPeakValueModifier
					                                          : RE::EffectSetting::Archetype::kValueModifier;
					record.flags = effect.powerAffectsMagnitude ? std::uint32_t{ RE::EffectSetting::kPowerAffectsMagnitude } : 0U;
					record.keywords = Keywords(effect.keywords);
					magicEffects[effect.editorID] = Note(sim::MakeMagicEffect(record), effect.editorID);
				}
				for (const auto& spell : s.spells) {
					sim::MagicItemSpec record;
					record.type = spell.type;
					record.editorID = spell.editorID;
					record.name = spell.name;
					for (const auto& effect : spell.effects)
						record.effects.push_back(
							sim::EffectSpec{ Find(magicEffects, effect.effect), effect.magnitude, effect.duration, effect.area });
					Note(sim::MakeMagicItem(record), spell.editorID);
				}
				for (const auto& impact : s.impacts)
					_world.impacts[impact] = Note(sim::MakeImpact(impact), impact);
				for (const auto& sound : s.sounds)
					Note(sim::MakeSound(sound), sound);
			}

			void BaseRecords(const std::vector<const Actor*>& actors)
			{
				for (const auto* actor : actors) {
					sim::NpcSpec record;
					record.editorID = actor->editorID;
					record.name = actor->name;
					record.race = Find(races, actor->race);
					record.female = actor->female;
					record.keywords = Keywords(actor->keywords);
					npcs[actor->id] = Note(sim::MakeNpc(record), actor->editorID);
				}
				// A second pass, because a face template is given by actor id and may name an
				// actor further down the list, whose record the first pass had not yet made. An id
				// without a record would give a null face here.
				for (const auto* actor : actors)
					if (!actor->faceTemplate.empty())
						npcs[actor->id]->faceNPC = npcs[actor->faceTemplate];
			}

			sim::ActorSpec ActorRecord(const Actor& actor)
			{
				sim::ActorSpec record;
				record.base = npcs[actor.id];
				record.name = actor.name;
				record.position = Point(actor.position);
				record.velocity = Point(actor.velocity);
				record.health = actor.health;
				record.dead = actor.dead;
				record.flyState = actor.fly;
				record.controller = actor.controller;
				// The width serves for both horizontal axes: a half width of 20 and a half height
				// of 60 give { 20, 20, 60 }.
				record.halfExtents = { actor.halfWidth, actor.halfWidth, actor.halfHeight };
				// Built here rather than by the actor's builder, to keep the root for the shots.
				if (actor.skeleton == Skeleton::kHumanoid)
					record.root3D = sim::BuildHumanoid(record.position)->AsObject();
				else if (actor.skeleton == Skeleton::kCustom)
					record.root3D = BuildNode(actor.root, record.position, nullptr)->AsObject();
				// An actor with neither kind of skeleton gets no entry in `bodies`, so a lookup
				// there has to allow for a missing one.
				if (record.root3D)
					_world.bodies[actor.id] = record.root3D;
				for (const auto& worn : actor.armor)
					record.inventory.push_back(sim::InventoryItem{ RE::AsBoundObject(Find(armor, worn.item)), worn.count, worn.worn });
				return record;
			}

			// Uses at(), so an actor or caster that was not placed throws std::out_of_range, which
			// PlayInGame reports as a world that cannot be built. An effect with no caster named
			// gets null.
			void Effects(const Actor& actor)
			{
				auto* placed = _world.actors.at(actor.id);
				for (const auto& effect : actor.effects) {
					sim::ActiveEffectSpec record;
					record.baseEffect = Find(magicEffects, effect.effect);
					record.caster = effect.caster.empty() ? nullptr : _world.actors.at(effect.caster);
					record.elapsedSeconds = effect.elapsed;
					record.magnitude = effect.magnitude;
					record.duration = effect.duration;
					record.inactive = effect.inactive;
					sim::AddActiveEffect(placed, record);
				}
			}

			void Perks(const Scenario& s)
			{
				for (const auto& perk : s.perks) {
					sim::PerkSpec record;
					record.editorID = perk.editorID;
					record.name = perk.name;
					for (const auto& condition : perk.conditions)
						record.conditions.push_back(ConditionRecord(condition));
					// Note needs something with AsForm, so it is given the perk's `form` member
					// and not the object that MakePerk returns.
					Note(&sim::MakePerk(record)->form, perk.editorID);
				}
			}

			std::map<std::string, RE::TESRace*> races;
			std::map<std::string, RE::TESObjectARMO*> armor;
			std::map<std::string, RE::EffectSetting*> magicEffects;
			std::map<std::string, RE::TESNPC*> npcs;  // by actor id

		private:
			// Offsets are all measured from the actor's position, not from the parent node, which
			// is why `origin` goes down the tree unchanged. With the origin at height 100, a node
			// at offset 50 and its child at offset 70 stand at 150 and 170, not at 150 and 220.
			RE::NiNode* BuildNode(const Node& node, RE::NiPoint3 origin, RE::NiNode* parent)
			{
				const RE::NiPoint3 at{ origin.x + node.offset[0], origin.y + node.offset[1], origin.z + node.offset[2] };
				auto* built = sim::MakeNode(node.name, at, node.hitbox, parent);
				for (const auto& child : node.children)
					BuildNode(child, origin, built);
				return built;
			}

			sim::ConditionSpec ConditionRecord(const Condition& condition)
			{
				sim::ConditionSpec record;
				record.function = condition.function;
				// What `param` means depends on the function: a keyword, a race's editor ID, an
				// actor's id or a number as text.
				switch (condition.function) {
				case sim::Condition::kHasKeyword:
					// One name gives exactly one keyword, so front() is valid. Going through the
					// cache makes the condition point at the same form that the actors and items
					// carry.
					record.param1 = Keywords({ condition.param }).front();
					break;
				case sim::Condition::kGetIsRace:
					record.param1 = Find(races, condition.param);
					break;
				case sim::Condition::kGetIsID:
					record.param1 = npcs[condition.param];
					break;
				// std::stoi throws when the text does not start with a number, which ends the
				// building of the world.
				case sim::Condition::kGetActorValue:
					// The game passes an actor value's number in the parameter's place.
					record.param1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(std::stoi(condition.param)));
					break;
				default:
					break;
				}
				record.opCode = condition.op;
				record.comparisonValue = condition.value;
				record.runOn = condition.onTarget ? RE::CONDITION_ITEM_DATA::RunOn::kTarget
				                                : RE::CONDITION_ITEM_DATA::RunOn::kSubject;
				record.flags = condition.orNext ? std::uint8_t{ RE::CONDITION_ITEM_DATA::kOr } : std::uint8_t{ 0 };
				return record;
			}

			World& _world;
			std::map<std::string, RE::BGSKeyword*> _keywords;  // by editor ID in lower case
		};
	}

	// Runs the Builder's steps in the order they need and returns the finished World. The game's
	// forms and actors are made through the sim functions along the way, so an exception midway
	// leaves those already made in place.
	World BuildWorld(const Scenario& scenario)
	{
		World world;
		Builder builder{ world };
		builder.Forms(scenario);

		// Holds pointers into the scenario, not copies, with the player first so that the steps
		// below treat it like any other actor.
		std::vector<const Actor*> actors{ &scenario.player };
		for (const auto& actor : scenario.actors)
			actors.push_back(&actor);
		builder.BaseRecords(actors);

		auto* player = sim::SetUpPlayer(builder.ActorRecord(scenario.player));
		// Stored under kPlayer, while Effects looks the player up by `scenario.player.id`; the two
		// must be the same or at() throws.
		world.actors[kPlayer] = player->AsActor();
		for (const auto& actor : scenario.actors)
			world.actors[actor.id] = sim::PlaceActor(builder.ActorRecord(actor));
		for (const auto& [id, actor] : world.actors)
			world.ids[actor->AsReference()] = id;
		// A loop of its own after all actors are placed, because an effect's caster may come later
		// in the list than the actor that bears it.
		for (const auto* actor : actors)
			builder.Effects(*actor);
		builder.Perks(scenario);

		sim::CameraPose pose;
		pose.position = Point(scenario.camera.position);
		pose.yawDegrees = scenario.camera.yaw;
		pose.pitchDegrees = scenario.camera.pitch;
		sim::SetCamera(pose);
		sim::SetCameraState(scenario.camera.firstPerson ? 0U : 9U);
		if (scenario.widget)
			sim::OpenMenu(sim::kWidgetMenu);
		return world;
	}
}
