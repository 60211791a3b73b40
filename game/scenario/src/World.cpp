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

		std::string Lower(std::string text)
		{
			std::transform(text.begin(), text.end(), text.begin(),
				[](unsigned char c) { return static_cast<char>(std::tolower(c)); });
			return text;
		}

		template <class T>
		T* Find(const std::map<std::string, T*>& forms, const std::string& editorID)
		{
			const auto found = forms.find(editorID);
			return found == forms.end() ? nullptr : found->second;
		}

		class Builder
		{
		public:
			explicit Builder(World& world) : _world(world) {}

			std::vector<RE::BGSKeyword*> Keywords(const std::vector<std::string>& names)
			{
				std::vector<RE::BGSKeyword*> keywords;
				for (const auto& name : names) {
					auto& keyword = _keywords[Lower(name)];
					if (!keyword)
						keyword = Note(sim::MakeKeyword(name), name);
					keywords.push_back(keyword);
				}
				return keywords;
			}

			template <class T>
			T* Note(T* form, const std::string& editorID)
			{
				_world.editorIDs[form] = editorID;
				return form;
			}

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
					sim::MagicEffectSpec spec;
					spec.editorID = effect.editorID;
					spec.name = effect.name;
					spec.archetype = effect.peakValueModifier ? RE::EffectSetting::Archetype::kPeakValueModifier
					                                          : RE::EffectSetting::Archetype::kValueModifier;
					spec.flags = effect.powerAffectsMagnitude ? std::uint32_t{ RE::EffectSetting::kPowerAffectsMagnitude } : 0U;
					spec.keywords = Keywords(effect.keywords);
					magicEffects[effect.editorID] = Note(sim::MakeMagicEffect(spec), effect.editorID);
				}
				for (const auto& spell : s.spells) {
					sim::MagicItemSpec spec;
					spec.type = spell.type;
					spec.editorID = spell.editorID;
					spec.name = spell.name;
					for (const auto& effect : spell.effects)
						spec.effects.push_back(
							sim::EffectSpec{ Find(magicEffects, effect.effect), effect.magnitude, effect.duration, effect.area });
					Note(sim::MakeMagicItem(spec), spell.editorID);
				}
				for (const auto& impact : s.impacts)
					_world.impacts[impact] = Note(sim::MakeImpact(impact), impact);
				for (const auto& sound : s.sounds)
					Note(sim::MakeSound(sound), sound);
			}

			void BaseRecords(const std::vector<const Actor*>& actors)
			{
				for (const auto* actor : actors) {
					sim::NpcSpec spec;
					spec.editorID = actor->editorID;
					spec.name = actor->name;
					spec.race = Find(races, actor->race);
					spec.female = actor->female;
					spec.keywords = Keywords(actor->keywords);
					npcs[actor->id] = Note(sim::MakeNpc(spec), actor->editorID);
				}
				for (const auto* actor : actors)
					if (!actor->faceTemplate.empty())
						npcs[actor->id]->faceNPC = npcs[actor->faceTemplate];
			}

			sim::ActorSpec ActorSpec(const Actor& actor)
			{
				sim::ActorSpec spec;
				spec.base = npcs[actor.id];
				spec.name = actor.name;
				spec.position = Point(actor.position);
				spec.velocity = Point(actor.velocity);
				spec.health = actor.health;
				spec.dead = actor.dead;
				spec.flyState = actor.fly;
				spec.controller = actor.controller;
				spec.halfExtents = { actor.halfWidth, actor.halfWidth, actor.halfHeight };
				// Built here rather than by the actor's builder, to keep the root for the shots.
				if (actor.skeleton == Skeleton::kHumanoid)
					spec.root3D = sim::BuildHumanoid(spec.position);
				else if (actor.skeleton == Skeleton::kCustom)
					spec.root3D = BuildNode(actor.root, spec.position, nullptr);
				if (spec.root3D)
					_world.bodies[actor.id] = spec.root3D;
				for (const auto& worn : actor.armor)
					spec.inventory.push_back(sim::InventoryItem{ Find(armor, worn.item), worn.count, worn.worn });
				return spec;
			}

			void Effects(const Actor& actor)
			{
				auto* placed = _world.actors.at(actor.id);
				for (const auto& effect : actor.effects) {
					sim::ActiveEffectSpec spec;
					spec.baseEffect = Find(magicEffects, effect.effect);
					spec.caster = effect.caster.empty() ? nullptr : _world.actors.at(effect.caster);
					spec.elapsedSeconds = effect.elapsed;
					spec.magnitude = effect.magnitude;
					spec.duration = effect.duration;
					spec.inactive = effect.inactive;
					sim::AddActiveEffect(placed, spec);
				}
			}

			void Perks(const Scenario& s)
			{
				for (const auto& perk : s.perks) {
					sim::PerkSpec spec;
					spec.editorID = perk.editorID;
					spec.name = perk.name;
					for (const auto& condition : perk.conditions)
						spec.conditions.push_back(ConditionSpec(condition));
					Note(sim::MakePerk(spec), perk.editorID);
				}
			}

			std::map<std::string, RE::TESRace*> races;
			std::map<std::string, RE::TESObjectARMO*> armor;
			std::map<std::string, RE::EffectSetting*> magicEffects;
			std::map<std::string, RE::TESNPC*> npcs;  // by actor id

		private:
			RE::NiNode* BuildNode(const Node& node, RE::NiPoint3 origin, RE::NiNode* parent)
			{
				const RE::NiPoint3 at{ origin.x + node.offset[0], origin.y + node.offset[1], origin.z + node.offset[2] };
				auto* built = sim::MakeNode(node.name, at, node.hitbox, parent);
				for (const auto& child : node.children)
					BuildNode(child, origin, built);
				return built;
			}

			sim::ConditionSpec ConditionSpec(const Condition& condition)
			{
				sim::ConditionSpec spec;
				spec.function = condition.function;
				switch (condition.function) {
				case sim::Condition::kHasKeyword:
					spec.param1 = Keywords({ condition.param }).front();
					break;
				case sim::Condition::kGetIsRace:
					spec.param1 = Find(races, condition.param);
					break;
				case sim::Condition::kGetIsID:
					spec.param1 = npcs[condition.param];
					break;
				case sim::Condition::kGetActorValue:
					// The game passes an actor value's number in the parameter's place.
					spec.param1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(std::stoi(condition.param)));
					break;
				default:
					break;
				}
				spec.opCode = condition.op;
				spec.comparisonValue = condition.value;
				spec.runOn = condition.onTarget ? RE::CONDITION_ITEM_DATA::RunOn::kTarget
				                                : RE::CONDITION_ITEM_DATA::RunOn::kSubject;
				spec.flags = condition.orNext ? std::uint8_t{ RE::CONDITION_ITEM_DATA::kOr } : std::uint8_t{ 0 };
				return spec;
			}

			World& _world;
			std::map<std::string, RE::BGSKeyword*> _keywords;  // by editor ID in lower case
		};
	}

	World BuildWorld(const Scenario& scenario)
	{
		World world;
		Builder builder{ world };
		builder.Forms(scenario);

		std::vector<const Actor*> actors{ &scenario.player };
		for (const auto& actor : scenario.actors)
			actors.push_back(&actor);
		builder.BaseRecords(actors);

		auto* player = sim::SetUpPlayer(builder.ActorSpec(scenario.player));
		world.actors[kPlayer] = player;
		for (const auto& actor : scenario.actors)
			world.actors[actor.id] = sim::PlaceActor(builder.ActorSpec(actor));
		for (const auto& [id, actor] : world.actors)
			world.ids[actor] = id;
		for (const auto* actor : actors)
			if (actor->dead)
				world.deadActors.push_back(actor->id);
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
