// The kit's reference, actor, magic and condition operations, against the game's world, on every
// runtime: the members after the reference move at 1.6.629, so both layouts are read.
#include "KitTest.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "support/Runtimes.h"

namespace
{
	using namespace gametest;
	using Op = RE::CONDITION_ITEM_DATA::OpCode;
	using RunOn = RE::CONDITION_ITEM_DATA::RunOn;

	// Takes the parameter from WithParamInterface, because KitTest is already a gtest Test and
	// TestWithParam would bring in that base a second time.
	class KitWorldTest : public KitTest, public ::testing::WithParamInterface<REL::GameVersion>
	{
	protected:
		// Replaces the base SetUp without calling it, so that the game boots once, on the runtime
		// of the parameter.
		void SetUp() override { BootForKit(GetParam()); }
	};

	TEST_P(KitWorldTest, ActorsAnswerTheGamesQuestions)
	{
		auto* keyword = sim::MakeKeyword("ActorTypeNPC");
		auto* race = sim::MakeRace("NordRace", { keyword });
		sim::NpcSpec base;
		base.editorID = "BanditTemplate";
		base.name = "Bandit";
		base.race = race;
		base.female = true;
		auto* npc = sim::MakeNpc(base);
		sim::ActorSpec desc;
		desc.base = npc;
		desc.position = { 10, 20, 30 };
		desc.velocity = { 100, 0, 0 };
		desc.health = 250.0F;
		desc.flyState = RE::Actor::FlyState::kCruising;
		desc.halfExtents = { 25, 25, 70 };
		desc.skeleton = true;
		auto* actor = sim::PlaceActor(desc);
		auto* other = sim::PlaceActor(sim::ActorSpec{});

		EXPECT_FALSE(actor->IsDead());
		sim::SetDead(actor, true);
		EXPECT_TRUE(actor->IsDead(true));
		// The actor was given no name of its own, so the one of its base is shown.
		EXPECT_STREQ(actor->GetDisplayFullName(), "Bandit");
		RE::NiPoint3 velocity;
		actor->GetLinearVelocity(velocity);
		EXPECT_EQ(velocity, (RE::NiPoint3{ 100, 0, 0 }));
		EXPECT_FLOAT_EQ(actor->GetBaseActorValue(RE::ActorValue::kHealth), 250.0F);
		// Archery was never set and reads as 0.
		EXPECT_FLOAT_EQ(actor->GetBaseActorValue(RE::ActorValue::kArchery), 0.0F);
		EXPECT_EQ(actor->GetFlyState(), RE::Actor::FlyState::kCruising);
		// Stops the test before the controller is used through a null pointer.
		ASSERT_NE(actor->GetCharController(), nullptr);
		EXPECT_FLOAT_EQ(actor->GetCharController()->collisionBound.extents.z, 70.0F);
		EXPECT_EQ(actor->GetRace(), race);
		EXPECT_TRUE(actor->GetActorBase()->IsFemale());

		auto* root = actor->Get3D();
		ASSERT_NE(root, nullptr);
		EXPECT_STREQ(root->GetName(), sim::Bone::kRoot);
		auto* head = sim::FindNode(root, sim::Bone::kHead);
		ASSERT_NE(head, nullptr);
		EXPECT_NE(head->collisionObject, nullptr);
		// The actor stands at z = 30 and the skeleton has the head 118 above that, so the world
		// position must be 148.
		EXPECT_FLOAT_EQ(head->world.translate.z, 30.0F + 118.0F) << "world positions stand at the actor";
		EXPECT_STREQ(sim::FindNode(root, sim::Bone::kShieldChild)->parent->GetName(), "SHIELD");
		// Without the skeleton option an actor has no 3D, and callers get null.
		EXPECT_EQ(sim::PlaceActor(sim::ActorSpec{})->Get3D(), nullptr);

		EXPECT_TRUE(actor->IsValidTarget(other));
		sim::SetValidTarget(actor, other, false);
		EXPECT_FALSE(actor->IsValidTarget(other));
		// Validity is kept for each direction: forbidding actor to target other leaves the
		// opposite direction allowed.
		EXPECT_TRUE(other->IsValidTarget(actor));
	}

	TEST_P(KitWorldTest, ProjectilesReportTheirOwnVelocityAndNames)
	{
		auto scene = ArrowScene();
		const auto strike = game().StrikeWith(scene.shot);
		RE::NiPoint3 velocity;
		strike.projectile->GetLinearVelocity(velocity);
		// The same accessor as for actors, but called on a projectile it has to give the velocity
		// of the shot.
		EXPECT_EQ(velocity, scene.shot.velocity);
		sim::ActorSpec named;
		named.name = "Ulfric";
		// A name set on the reference itself is the one shown.
		EXPECT_STREQ(sim::PlaceActor(named)->GetDisplayFullName(), "Ulfric");
		EXPECT_STREQ(sim::PlaceObject(nullptr, {})->GetDisplayFullName(), "");
	}

	TEST_P(KitWorldTest, InventoryAndActiveEffectsAreLaidOutAsTheGameHoldsThem)
	{
		auto* helmet = sim::MakeArmor(sim::ItemSpec{ "IronHelmet", "Iron Helmet", { sim::MakeKeyword("ArmorHelmet") }, 0 });
		auto* boots = sim::MakeArmor(sim::ItemSpec{ "IronBoots", "Iron Boots", {}, 0 });
		auto* shield = sim::MakeArmor(sim::ItemSpec{ "IronShield", "Iron Shield", {}, 0 });
		auto* fire = sim::MakeMagicEffect(sim::MagicEffectSpec{ "FireDamage", "Fire", RE::EffectSetting::Archetype::kValueModifier,
			RE::EffectSetting::kPowerAffectsMagnitude, { sim::MakeKeyword("MagicDamageFire") }, 0 });
		auto* shooter = sim::PlaceActor(sim::ActorSpec{});
		sim::ActorSpec desc;
		desc.inventory = { { RE::AsBoundObject(helmet), 1, sim::Worn::kWorn }, { RE::AsBoundObject(boots), 2, sim::Worn::kNo },
			{ RE::AsBoundObject(shield), 1, sim::Worn::kWornLeft } };
		// Two effects that differ in each value checked below: the first is active with a caster,
		// the second inactive, without a caster and 2.5 seconds old.
		desc.effects = { { fire, shooter, 0.0F, 15.0F, 5.0F, false }, { fire, nullptr, 2.5F, 1.0F, 1.0F, true } };
		auto* actor = sim::PlaceActor(desc);

		std::vector<std::pair<RE::TESBoundObject*, bool>> seen;
		actor->ForEachInventoryEntry([&](const RE::InventoryEntryData& entry) { seen.emplace_back(entry.object, entry.IsWorn()); });
		// The comparison regards the order, so entries must come in the order they were given. An
		// item worn on the left counts as worn too.
		EXPECT_EQ(seen, (std::vector<std::pair<RE::TESBoundObject*, bool>>{
							  { RE::AsBoundObject(helmet), true }, { RE::AsBoundObject(boots), false }, { RE::AsBoundObject(shield), true } }));
		const auto armour = actor->AsReference()->GetInventory([](RE::TESBoundObject& object) { return object.Is(RE::FormType::Armor); });
		// The map is keyed by the object, and the first part of its value is the number of items,
		// 2 for the boots.
		EXPECT_EQ(armour.at(RE::AsBoundObject(boots)).first, 2);

		std::vector<const RE::ActiveEffect*> effects;
		actor->GetActiveEffectList()->ForEach([&](const RE::ActiveEffect* e) { effects.push_back(e); });
		ASSERT_EQ(effects.size(), 2U);
		// An effect keeps its caster as a handle, not as a pointer; without a caster the handle is
		// empty and tests false.
		EXPECT_EQ(effects[0]->caster, game().HandleOf(shooter));
		EXPECT_EQ(effects[0]->GetBaseObject(), fire);
		EXPECT_FLOAT_EQ(effects[0]->magnitude, 15.0F);
		EXPECT_FALSE(effects[0]->IsInactive());
		EXPECT_FALSE(effects[1]->caster);
		EXPECT_TRUE(effects[1]->IsInactive());
		EXPECT_FLOAT_EQ(effects[1]->elapsedSeconds, 2.5F);
	}

	TEST_P(KitWorldTest, ExtraDataIsReadUnderTheListsLock)
	{
		auto* helmet = sim::MakeArmor(sim::ItemSpec{ "IronHelmet", "Iron Helmet", {}, 0 });
		sim::ActorSpec desc;
		desc.inventory = { { RE::AsBoundObject(helmet), 1, sim::Worn::kWorn } };
		auto* reference = sim::PlaceActor(desc)->AsReference();
		auto* lock = reference->extraList.lock();

		// Counted as a difference, because locks may have been taken before this point.
		const auto before = game().ReadLocksTaken();
		ASSERT_NE(reference->GetInventoryChanges(), nullptr);
		// Exactly one more, so a single read takes the lock once and not again inside itself.
		EXPECT_EQ(game().ReadLocksTaken(), before + 1);
		EXPECT_EQ(lock->lock, 0U) << "released after the read";

		// While the game writes the list, a read waits for it.
		lock->LockForWrite();
		// Atomic because one thread sets it while the other reads it.
		std::atomic<bool> read{ false };
		std::thread reader([&] {
			(void)reference->GetInventoryChanges();
			read = true;
		});
		// Gives the reader time to run ahead if the lock didn't hold it back. A thread that starts
		// late doesn't fail the check.
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		EXPECT_FALSE(read.load()) << "the read went ahead of the writer";
		// Has to come before join(): the reader waits for this lock, and joining first would never
		// return.
		lock->UnlockForWrite();
		reader.join();
		EXPECT_TRUE(read.load());
	}

	TEST_P(KitWorldTest, InstantCastsAndExperienceAreRecordedWithEveryArgument)
	{
		auto* spell = sim::MakeMagicItem(sim::MagicItemSpec{ RE::FormType::Spell, "FireBolt", "Fire Bolt", {}, 0 });
		auto* caster = sim::PlaceActor(sim::ActorSpec{});
		auto* target = sim::PlaceActor(sim::ActorSpec{});
		auto* magic = caster->GetMagicCaster(RE::MagicSystem::CastingSource::kInstant);
		ASSERT_NE(magic, nullptr);
		EXPECT_EQ(caster->GetMagicCaster(RE::MagicSystem::CastingSource::kInstant), magic) << "one caster per source";
		// The two numbers and the two actors differ from each other, so arguments passed in the
		// wrong order would show in the record.
		magic->CastSpellImmediate(spell, true, target->AsReference(), 0.5F, true, 3.0F, caster);
		const auto casts = sim::Casts();
		ASSERT_EQ(casts.size(), 1U);
		EXPECT_EQ(casts[0].caster, caster);
		// The source is recorded as the number behind kInstant.
		EXPECT_EQ(casts[0].source, 3U);
		EXPECT_EQ(casts[0].spell, spell);
		EXPECT_TRUE(casts[0].noHitEffectArt);
		EXPECT_EQ(casts[0].target, target->AsReference());
		EXPECT_FLOAT_EQ(casts[0].effectiveness, 0.5F);
		EXPECT_TRUE(casts[0].hostileEffectivenessOnly);
		EXPECT_FLOAT_EQ(casts[0].magnitudeOverride, 3.0F);
		EXPECT_EQ(casts[0].blameActor, caster);

		auto* player = RE::PlayerCharacter::GetSingleton();
		player->AddSkillExperience(RE::ActorValue::kArchery, 14.0F);
		player->AddSkillExperience(RE::ActorValue::kArchery, 6.0F);
		player->AddSkillExperience(RE::ActorValue::kOneHanded, 1.0F);
		// Awards add up for each skill: 14 and 6 make 20, and the point for the other skill stays
		// out of it. The list below still holds all three awards singly.
		EXPECT_FLOAT_EQ(sim::SkillExperience(RE::ActorValue::kArchery), 20.0F);
		EXPECT_EQ(sim::ExperienceAwards().size(), 3U);
	}

	// A condition list with the answer it must give for the one subject and target the test sets
	// up.
	struct ConditionCase
	{
		const char* name;
		std::vector<sim::ConditionSpec> items;
		bool expected;
	};

	TEST_P(KitWorldTest, ConditionListsAreEvaluatedByTheGame)
	{
		auto* keyword = sim::MakeKeyword("ActorTypeNPC");
		auto* nord = sim::MakeRace("NordRace", { keyword });
		auto* elf = sim::MakeRace("HighElfRace");
		// The lambda is called on the spot, so that the spec can be filled in within the argument.
		auto* subject = sim::PlaceActor([&] {
			sim::ActorSpec desc;
			// The keyword belongs to the race and isn't given to this NPC, so the keyword case can
			// only succeed through the race.
			desc.base = sim::MakeNpc("Archer", nord);
			desc.health = 80.0F;
			return desc;
		}());
		auto* target = sim::PlaceActor([&] {
			sim::ActorSpec desc;
			desc.base = sim::MakeNpc("Mage", elf);
			return desc;
		}());
		// Blocks the view from subject to target only. The opposite direction stays open, which
		// the second line of sight case uses by running on the target.
		sim::SetLineOfSight(subject, target, false);

		const auto item = [](std::uint16_t function, void* param, Op op, float value, RunOn on = RunOn::kSubject,
							  std::uint8_t flags = 0) {
			sim::ConditionSpec desc;
			desc.function = function;
			desc.param1 = param;
			desc.opCode = op;
			desc.comparisonValue = value;
			desc.runOn = on;
			desc.flags = flags;
			return desc;
		};
		// The parameter carries the number of the actor value in the pointer's own bits and must
		// never be dereferenced. The cast by way of intptr_t widens it to the size of a pointer.
		auto* health = reinterpret_cast<void*>(static_cast<std::intptr_t>(RE::ActorValue::kHealth));
		// Set on an item, this joins it to the next one by OR; without it the two are joined by
		// AND.
		const std::uint8_t orNext = RE::CONDITION_ITEM_DATA::kOr;
		// The health cases stand around the exact value of 80: >= 80 holds and > 80 doesn't. The
		// OR cases check grouping: not an elf but a nord gives true, and being alive keeps it
		// true; in the other, a nord who is neither an elf nor dead fails on the OR group. The
		// last two compare with 0, so a game that answered 0 for what it can't evaluate would make
		// them true; the item must fail instead.
		const ConditionCase cases[] = {
			{ "empty list", {}, true },
			{ "line of sight blocked", { item(sim::Condition::kGetLineOfSight, nullptr, Op::kEqualTo, 1) }, false },
			{ "line of sight the other way", { item(sim::Condition::kGetLineOfSight, nullptr, Op::kEqualTo, 1, RunOn::kTarget) }, true },
			{ "race of subject", { item(sim::Condition::kGetIsRace, nord, Op::kEqualTo, 1) }, true },
			{ "race of target", { item(sim::Condition::kGetIsRace, nord, Op::kEqualTo, 1, RunOn::kTarget) }, false },
			{ "keyword through the race", { item(sim::Condition::kHasKeyword, keyword, Op::kEqualTo, 1) }, true },
			{ "health >= 80", { item(sim::Condition::kGetActorValue, health, Op::kGreaterThanOrEqualTo, 80) }, true },
			{ "health > 80", { item(sim::Condition::kGetActorValue, health, Op::kGreaterThan, 80) }, false },
			{ "health < 81", { item(sim::Condition::kGetActorValue, health, Op::kLessThan, 81) }, true },
			{ "health <= 79", { item(sim::Condition::kGetActorValue, health, Op::kLessThanOrEqualTo, 79) }, false },
			{ "health != 80", { item(sim::Condition::kGetActorValue, health, Op::kNotEqualTo, 80) }, false },
			{ "false OR true, AND true",
				{ item(sim::Condition::kGetIsRace, elf, Op::kEqualTo, 1, RunOn::kSubject, orNext),
					item(sim::Condition::kGetIsRace, nord, Op::kEqualTo, 1), item(sim::Condition::kGetDead, nullptr, Op::kEqualTo, 0) },
				true },
			{ "true AND (false OR false)",
				{ item(sim::Condition::kGetIsRace, nord, Op::kEqualTo, 1),
					item(sim::Condition::kGetIsRace, elf, Op::kEqualTo, 1, RunOn::kSubject, orNext),
					item(sim::Condition::kGetDead, nullptr, Op::kEqualTo, 1) },
				false },
			{ "a global comparison", { item(sim::Condition::kGetDead, nullptr, Op::kEqualTo, 0, RunOn::kSubject, RE::CONDITION_ITEM_DATA::kGlobal) }, false },
			{ "an unknown function", { item(9999, nullptr, Op::kEqualTo, 0) }, false },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			// Built for each case and kept in a local, so that it outlives the evaluation.
			const auto list = sim::MakeConditions(c.items);
			EXPECT_EQ(list.IsTrue(RE::AsReference(subject), RE::AsReference(target)), c.expected);
		}
		const auto sight = sim::MakeConditions({ item(sim::Condition::kGetLineOfSight, nullptr, Op::kEqualTo, 1) });
		EXPECT_FALSE(sight.IsTrue(nullptr, RE::AsReference(target))) << "no subject: no line of sight";
		// One count for each call of IsTrue, whatever the number of items. The empty list counts
		// too, and the extra one is the call without a subject.
		EXPECT_EQ(sim::ConditionEvaluations(), std::size(cases) + 1);
	}

	// A wrong index must not run whatever a table happens to hold: the game's tables trap there.
	using KitTableDeathTest = KitTest;
	TEST_F(KitTableDeathTest, ACallAtAnIndexTheGameDoesNotImplementEndsTheProgram)
	{
		// In this style the child process starts the program afresh and runs the test from the
		// beginning, rather than going on from a fork of a process that may have other threads.
		GTEST_FLAG_SET(death_test_style, "threadsafe");
		sim::ActorSpec desc;
		desc.skeleton = true;
		auto* actor = sim::PlaceActor(desc);
		// The slot right after an implemented one. The text is matched against what the dying
		// child writes to its error output, so a crash for another reason doesn't pass.
		EXPECT_DEATH((void)RE::detail::CallVirtual<bool>(actor->AsReference(), RE::TESObjectREFR::kIsDead + 1),
			"does not implement");
		// The same for the table of a scene node, a different class from the reference above.
		EXPECT_DEATH((void)RE::detail::CallVirtual<void*>(actor->Get3D(), RE::NiAVObject::kAsNode + 1),
			"does not implement");
		// The calls above end only the child processes, so the actor is still intact here.
		EXPECT_TRUE(actor->Get3D()->AsNode()) << "the implemented index still answers";
	}

	// Runs the parameterised tests once for each runtime; the death test isn't among them and runs
	// on the default boot alone.
	INSTANTIATE_TEST_SUITE_P(Kit, KitWorldTest, ::testing::ValuesIn(support::kRuntimes), support::RuntimeNamer{});
}
