// Condition blocks against actors and projectiles of the simulated game. The
// blocks are written as INI keys and go through the rule builder, so the grammar
// and the test are exercised together.
#include <gtest/gtest.h>

#include "FormEditorIDMap.h"
#include "Helpers.h"
#include "REL/Relocation.h"
#include "sim/Game.h"
#include "sim/World.h"
#include "support/Allocations.h"
#include "support/GameTest.h"

namespace
{
	// The first three values index _actors in the order SetUp fills it, so an actor added there
	// needs its enumerator at the same place. None stays last because it has no slot.
	enum class Who
	{
		Nord,     // male NordRace bandit: light helmet and heavy cuirass worn, fire effect active
		Vampire,  // female NordRaceVampire via a face template; helmet carried, not worn
		Bare,     // male BretonRace, no keywords, nothing carried, no editor ID in the map
		None,     // no actor (a shooter that is not an actor)
	};

	// The first four values index _projectiles in the order SetUp fills it. None stands outside
	// the array and is turned into a null projectile.
	enum class Ammo
	{
		Arrow,     // bow (WeapTypeBow, X) with an arrow (Y)
		Bolt,      // crossbow (WeapTypeCrossbow) with a bolt (X, Y)
		NoAmmo,    // bow, no ammunition
		NoWeapon,  // an arrow, no weapon
		None,      // no projectile
	};

	struct Case
	{
		// Key lines only, separated by newlines. The section header and the version are put in
		// front by OneRule.
		const char* keys;
		Who who;
		Ammo ammo;
		bool matches;
	};

	class Conditions : public support::GameTest
	{
	protected:
		// Builds a world in which each form differs from its neighbours by the one property that
		// some test turns on. A keyword added to a form here can therefore flip expectations in
		// several tests.
		void SetUp() override
		{
			GameTest::SetUp();
			const auto kw = [](const char* id) { return sim::MakeKeyword(id); };
			auto* npc = kw("ActorTypeNPC");
			auto* nord = sim::MakeRace("NordRace", { npc });
			// The name begins with NordRace, so the plain pattern NordRace and the wider Nord.*
			// give different answers for this race.
			auto* vampireRace = sim::MakeRace("NordRaceVampire", { npc, kw("Vampire") });
			auto* breton = sim::MakeRace("BretonRace");

			// The helmet is light and the cuirass heavy, so no single item carries both
			// ArmorHelmet and ArmorHeavy although both are worn.
			auto* helmet = sim::MakeArmor({ .editorID = "IronHelmet", .keywords = { kw("ArmorHelmet"), kw("ArmorLight") } });
			auto* cuirass = sim::MakeArmor({ .editorID = "SteelCuirass", .keywords = { kw("ArmorCuirass"), kw("ArmorHeavy") } });
			auto* boots = sim::MakeArmor({ .editorID = "HideBoots", .keywords = { kw("ArmorBoots") } });
			auto* gauntlets = sim::MakeArmor({ .editorID = "Gauntlets", .keywords = { kw("ArmorGauntlets") } });
			auto* wornWeapon = sim::MakeWeapon({ .editorID = "Dagger", .keywords = { kw("WornWeapon") } });
			auto* fire = sim::MakeMagicEffect({ .editorID = "FireDamage", .keywords = { kw("MagicDamageFire") } });
			auto* frost = sim::MakeMagicEffect({ .editorID = "FrostDamage", .keywords = { kw("MagicDamageFrost") } });

			// The helmet and the cuirass are the two armour pieces that count. Each other item
			// fails for its own reason: the boots are not worn, the gauntlets have a count of 0
			// and the dagger is no armour.
			_actors[0] = sim::PlaceActor({ .base = sim::MakeNpc({ .editorID = "BanditNord", .race = nord,
														 .keywords = { kw("Bandit") } }),
				.inventory = { { RE::AsBoundObject(helmet), 1, sim::Worn::kWorn }, { RE::AsBoundObject(cuirass), 1, sim::Worn::kWornLeft },
					{ RE::AsBoundObject(boots), 1, sim::Worn::kNo }, { RE::AsBoundObject(gauntlets), 0, sim::Worn::kWorn },
					{ RE::AsBoundObject(wornWeapon), 1, sim::Worn::kWorn } },
				.effects = { { .baseEffect = fire }, { .baseEffect = frost, .inactive = true } } });
			// Ends the face template chain of the actor below. The two records have different
			// editor IDs, so a test can tell which of them was used.
			auto* vampireBase = sim::MakeNpc({ .editorID = "VampireBase", .race = vampireRace, .female = true });
			_actors[1] = sim::PlaceActor({ .base = sim::MakeNpc({ .editorID = "VampireBandit", .race = vampireRace,
														 .female = true, .faceTemplate = vampireBase }),
				.inventory = { { RE::AsBoundObject(helmet), 1, sim::Worn::kNo } } });
			_actors[2] = sim::PlaceActor({ .base = sim::MakeNpc({ .race = breton }) });

			// X is on the bow and the bolt, Y on the arrow and the bolt. Of these four forms only
			// the bolt has both, which is what separates W:X+Y from W:X W:Y.
			auto* bow = sim::MakeWeapon({ .editorID = "Bow", .keywords = { kw("WeapTypeBow"), kw("X") } });
			auto* crossbow = sim::MakeWeapon({ .editorID = "Crossbow", .keywords = { kw("WeapTypeCrossbow") } });
			auto* arrow = sim::MakeAmmo({ .editorID = "IronArrow", .keywords = { kw("Y") } });
			auto* bolt = sim::MakeAmmo({ .editorID = "SteelBolt", .keywords = { kw("X"), kw("Y") }, .bolt = true });
			_projectiles[0] = Shot(bow, arrow);
			_projectiles[1] = Shot(crossbow, bolt);
			_projectiles[2] = Shot(bow, nullptr);
			_projectiles[3] = Shot(nullptr, arrow);

			// Comes after every form is made, since the map is filled from the table as it stands
			// at this call.
			Tarsivel::FillEditorIDMap(_editorIDs, *Game().EditorIDTable());
		}

		// Either argument may be null, which gives the projectiles that lack a weapon or
		// ammunition.
		RE::Projectile* Shot(RE::TESObjectWEAP* weapon, RE::TESAmmo* ammo)
		{
			sim::Shot shot;
			shot.weapon = weapon;
			shot.ammo = ammo;
			return Game().MakeProjectile(shot);
		}

		[[nodiscard]] const RE::Actor* ActorFor(Who who) const
		{
			// None has the value 3, one past the end of _actors, so it must be caught before the
			// index is used.
			return who == Who::None ? nullptr : _actors[static_cast<int>(who)];
		}
		[[nodiscard]] const RE::Projectile* ProjectileFor(Ammo ammo) const
		{
			// None has the value 4 here, again one past the end of the array.
			return ammo == Ammo::None ? nullptr : _projectiles[static_cast<int>(ammo)];
		}

		// Parses the keys afresh and tests the rule's target block. The map is a pointer so that a
		// test can pass null and see how a block behaves without one. A parse error in the keys is
		// reported by OneRule as a test failure.
		void Check(const Case& c, const Tarsivel::EditorIDMap* map)
		{
			// Refers into Settings::LocationRules, which the next parse resets, so the block must
			// not be kept beyond this check.
			const auto& block = config_test::OneRule(c.keys).target;
			// Who and Ammo are printed as their numbers: "who 1, ammo 0" is Vampire with Arrow.
			EXPECT_EQ(block.Matches(ActorFor(c.who), ProjectileFor(c.ammo), map), c.matches)
				<< c.keys << " (who " << static_cast<int>(c.who) << ", ammo " << static_cast<int>(c.ammo) << ")";
		}

		// A mismatch does not stop the loop, so one run reports all the failing cases of a table.
		void CheckAll(std::initializer_list<Case> cases)
		{
			for (const auto& c : cases)
				Check(c, &_editorIDs);
		}

		RE::Actor* _actors[3]{};
		RE::Projectile* _projectiles[4]{};
		// A map of the fixture's own, passed to Matches explicitly, so these tests do not depend
		// on the global FormEditorIDMap.
		Tarsivel::EditorIDMap _editorIDs;
	};

	// A block without include lines passes even where there is no projectile, while a block with
	// one fails there. Having no line is thus different from having no line that holds.
	TEST_F(Conditions, EmptyBlockPassesForAnyActorAndNone)
	{
		CheckAll({ { "", Who::Nord, Ammo::Arrow, true }, { "", Who::None, Ammo::Arrow, true },
			{ "", Who::Bare, Ammo::None, true }, { "", Who::None, Ammo::None, true } });
	}

	// The vampire's own record has no keywords, so its results come from the race alone. With the
	// lines A:Vampire and A:Bandit it passes on the first, the Nord on the second, and the Breton
	// on neither.
	TEST_F(Conditions, ActorKeywordsFromRecordAndRace)
	{
		CheckAll({
			{ "KeywordInclude = A:ActorTypeNPC", Who::Nord, Ammo::Arrow, true },  // from the race
			{ "KeywordInclude = A:Bandit", Who::Nord, Ammo::Arrow, true },        // from the record
			{ "KeywordInclude = A:actortypenpc", Who::Nord, Ammo::Arrow, true },  // terms ignore case
			{ "KeywordInclude = A:ActorTypeNP", Who::Nord, Ammo::Arrow, false },  // whole keyword only
			{ "KeywordInclude = A:ActorTypeNPC", Who::Bare, Ammo::Arrow, false },
			{ "KeywordInclude = A:-Vampire", Who::Nord, Ammo::Arrow, true },
			{ "KeywordInclude = A:-Vampire", Who::Vampire, Ammo::Arrow, false },
			// Within a line every filter and every term must hold.
			{ "KeywordInclude = A:Bandit A:ActorTypeNPC", Who::Nord, Ammo::Arrow, true },
			{ "KeywordInclude = A:Bandit+ActorTypeNPC", Who::Nord, Ammo::Arrow, true },
			{ "KeywordInclude = A:Bandit A:Vampire", Who::Nord, Ammo::Arrow, false },
			{ "KeywordInclude = A:Bandit+Vampire", Who::Nord, Ammo::Arrow, false },
			// Two lines are alternatives.
			{ "KeywordInclude = A:Vampire\nKeywordInclude = A:Bandit", Who::Nord, Ammo::Arrow, true },
			{ "KeywordInclude = A:Vampire\nKeywordInclude = A:Bandit", Who::Vampire, Ammo::Arrow, true },
			{ "KeywordInclude = A:Vampire\nKeywordInclude = A:Bandit", Who::Bare, Ammo::Arrow, false },
			// Exclusion: any line that holds.
			{ "KeywordExclude = A:Vampire\nKeywordExclude = A:Bandit", Who::Nord, Ammo::Arrow, false },
			{ "KeywordExclude = A:Vampire\nKeywordExclude = A:Bandit", Who::Bare, Ammo::Arrow, true },
		});
	}

	// A negated term asks for a worn item that lacks the keyword; it does not forbid the keyword.
	// E:-ArmorHelmet holds for the Nord, helmet and all, because the cuirass meets it. Forbidding
	// a helmet takes KeywordExclude = E:ArmorHelmet.
	TEST_F(Conditions, ArmourFiltersAreEachMetByOneWornItem)
	{
		CheckAll({
			{ "KeywordInclude = E:ArmorHelmet", Who::Nord, Ammo::Arrow, true },
			{ "KeywordInclude = E:ArmorHeavy", Who::Nord, Ammo::Arrow, true },  // worn in the left hand counts
			{ "KeywordInclude = E:ArmorHelmet+ArmorHeavy", Who::Nord, Ammo::Arrow, false },  // no one item has both
			{ "KeywordInclude = E:ArmorHelmet+ArmorLight", Who::Nord, Ammo::Arrow, true },
			{ "KeywordInclude = E:ArmorHelmet E:ArmorHeavy", Who::Nord, Ammo::Arrow, true },  // two items together
			{ "KeywordInclude = E:ArmorBoots", Who::Nord, Ammo::Arrow, false },      // carried, not worn
			{ "KeywordInclude = E:ArmorGauntlets", Who::Nord, Ammo::Arrow, false },  // worn, count 0
			{ "KeywordInclude = E:WornWeapon", Who::Nord, Ammo::Arrow, false },      // not armour
			{ "KeywordInclude = E:-ArmorHelmet", Who::Nord, Ammo::Arrow, true },     // the cuirass lacks it
			{ "KeywordInclude = E:-ArmorHelmet", Who::Vampire, Ammo::Arrow, false }, // nothing worn
			{ "KeywordInclude = E:ArmorHelmet", Who::Vampire, Ammo::Arrow, false },
			{ "KeywordExclude = E:ArmorHelmet", Who::Nord, Ammo::Arrow, false },
			{ "KeywordExclude = E:ArmorHelmet", Who::Bare, Ammo::Arrow, true },
		});
	}

	// Negation works as it does for armour: some active effect must lack the keyword. The Nord's
	// fire effect meets M:-MagicDamageFrost, while an actor without effects has nothing that could
	// meet it.
	TEST_F(Conditions, MagicEffectFiltersSkipInactiveEffects)
	{
		CheckAll({
			{ "KeywordInclude = M:MagicDamageFire", Who::Nord, Ammo::Arrow, true },
			{ "KeywordInclude = M:MagicDamageFrost", Who::Nord, Ammo::Arrow, false },  // inactive
			{ "KeywordInclude = M:MagicDamageFire+MagicDamageFrost", Who::Nord, Ammo::Arrow, false },
			{ "KeywordInclude = M:-MagicDamageFrost", Who::Nord, Ammo::Arrow, true },
			{ "KeywordInclude = M:-MagicDamageFrost", Who::Bare, Ammo::Arrow, false },  // no effect at all
		});
	}

	// A W filter needs both a weapon and ammunition, even if the one present has the keyword: the
	// bow alone fails W:WeapTypeBow and the arrow alone fails W:Y. All terms of one filter must be
	// met by the same form. A line that fails for want of a projectile also excludes nothing,
	// hence the last case passes.
	TEST_F(Conditions, WeaponFiltersUseTheWeaponOrElseTheAmmunition)
	{
		CheckAll({
			{ "KeywordInclude = W:WeapTypeBow", Who::Nord, Ammo::Arrow, true },
			{ "KeywordInclude = W:Y", Who::Nord, Ammo::Arrow, true },         // from the arrow
			{ "KeywordInclude = W:X+Y", Who::Nord, Ammo::Arrow, false },      // X on the bow, Y on the arrow
			{ "KeywordInclude = W:X+Y", Who::Nord, Ammo::Bolt, true },        // both on the bolt
			{ "KeywordInclude = W:X W:Y", Who::Nord, Ammo::Arrow, true },     // each filter on its own
			{ "KeywordInclude = W:WeapTypeBow", Who::Nord, Ammo::NoAmmo, false },
			{ "KeywordInclude = W:Y", Who::Nord, Ammo::NoWeapon, false },
			{ "KeywordInclude = W:WeapTypeBow", Who::None, Ammo::Arrow, true },  // needs no actor
			// Without a projectile every line fails, W filters or not.
			{ "KeywordInclude = A:Bandit", Who::Nord, Ammo::None, false },
			{ "KeywordExclude = A:Bandit", Who::Nord, Ammo::None, true },
		});
	}

	// Race patterns heed case, unlike keyword terms. An exclusion outweighs an inclusion:
	// NordRaceVampire matches Nord.* and is still refused by .*Vampire.
	TEST_F(Conditions, RacePatternsMatchTheWholeRaceEditorID)
	{
		CheckAll({
			{ "RaceInclude = NordRace", Who::Nord, Ammo::Arrow, true },
			{ "RaceInclude = NordRace", Who::Vampire, Ammo::Arrow, false },
			{ "RaceInclude = Nord.*", Who::Vampire, Ammo::Arrow, true },
			{ "RaceInclude = nordrace", Who::Nord, Ammo::Arrow, false },
			{ "RaceInclude = Breton.*\nRaceInclude = NordRace", Who::Nord, Ammo::Arrow, true },
			{ "RaceExclude = .*Vampire", Who::Vampire, Ammo::Arrow, false },
			{ "RaceExclude = .*Vampire", Who::Nord, Ammo::Arrow, true },
			{ "RaceInclude = Nord.*\nRaceExclude = .*Vampire", Who::Vampire, Ammo::Arrow, false },
		});
	}

	// Value 1 accepts the arrow, 2 the bolt and 3 neither. The check only applies when there is
	// ammunition, so 3 passes with a bare bow and 2 passes with no projectile.
	TEST_F(Conditions, SexAndAmmunition)
	{
		CheckAll({
			{ "Sex = F", Who::Nord, Ammo::Arrow, false },
			{ "Sex = F", Who::Vampire, Ammo::Arrow, true },
			{ "Sex = M", Who::Nord, Ammo::Arrow, true },
			{ "Sex = M", Who::Vampire, Ammo::Arrow, false },
			{ "AmmoType = 1", Who::Nord, Ammo::Arrow, true },
			{ "AmmoType = 1", Who::Nord, Ammo::Bolt, false },
			{ "AmmoType = 2", Who::Nord, Ammo::Bolt, true },
			{ "AmmoType = 2", Who::Nord, Ammo::Arrow, false },
			{ "AmmoType = 3", Who::Nord, Ammo::Arrow, false },
			{ "AmmoType = 3", Who::Nord, Ammo::Bolt, false },
			{ "AmmoType = 3", Who::Nord, Ammo::NoAmmo, true },  // no ammunition: any AmmoType passes
			{ "AmmoType = 2", Who::Nord, Ammo::None, true },
		});
	}

	// The pattern must match the whole ID, so Bandit does not match BanditNord. The Breton has no
	// entry in the map and is tested as empty text, which .* accepts and .+ refuses.
	TEST_F(Conditions, EditorIDOfTheLastFaceTemplate)
	{
		CheckAll({
			{ "EditorID = BanditNord", Who::Nord, Ammo::Arrow, true },
			{ "EditorID = Bandit", Who::Nord, Ammo::Arrow, false },
			{ "EditorID = VampireBase", Who::Vampire, Ammo::Arrow, true },   // the chain's last record
			{ "EditorID = VampireBandit", Who::Vampire, Ammo::Arrow, false },
			{ "EditorID = .*", Who::Bare, Ammo::Arrow, true },                // absent: the empty text
			{ "EditorID = .+", Who::Bare, Ammo::Arrow, false },
		});
		// Without an editor-ID map a non-empty EditorID fails.
		Check({ "EditorID = .*", Who::Nord, Ammo::Arrow, false }, nullptr);
		// Only the EditorID test depends on the map; other keys work with a null one.
		Check({ "Sex = M", Who::Nord, Ammo::Arrow, true }, nullptr);
	}

	// Include tests on the actor fail here even when negated or when the pattern would accept
	// empty text, and exclusions never apply. The .* cases show that a missing actor is not
	// treated like an actor with an empty ID.
	TEST_F(Conditions, WithoutAnActorOnlyTheProjectileTestsWork)
	{
		CheckAll({
			{ "KeywordInclude = A:Bandit", Who::None, Ammo::Arrow, false },
			{ "KeywordInclude = E:-ArmorHelmet", Who::None, Ammo::Arrow, false },
			{ "KeywordInclude = M:-MagicDamageFire", Who::None, Ammo::Arrow, false },
			{ "KeywordExclude = A:Bandit", Who::None, Ammo::Arrow, true },
			{ "Sex = M", Who::None, Ammo::Arrow, false },
			{ "EditorID = .*", Who::None, Ammo::Arrow, false },
			{ "RaceInclude = .*", Who::None, Ammo::Arrow, false },
			{ "RaceExclude = .*", Who::None, Ammo::Arrow, true },  // excludes nothing
			{ "AmmoType = 2", Who::None, Ammo::Bolt, true },
			{ "AmmoType = 2", Who::None, Ammo::Arrow, false },
		});
	}

	TEST_F(Conditions, ManyFiltersOfOneTypeOnOneLine)
	{
		// More filters than one pending mask holds: every one must still be met.
		std::string line = "KeywordInclude =";
		// One helmet meets all 70 filters. The boots filter added later is the 71st and the only
		// one unmet, so the second check fails the block only if filters beyond the first mask are
		// really tracked.
		for (int i = 0; i < 70; ++i)
			line += " E:ArmorHelmet";
		// The case holds a pointer into the string, so each check must finish before the string is
		// extended.
		Check({ line.c_str(), Who::Nord, Ammo::Arrow, true }, &_editorIDs);
		line += " E:ArmorBoots";
		Check({ line.c_str(), Who::Nord, Ammo::Arrow, false }, &_editorIDs);
	}

	// The block uses every kind of key and passes for this actor and arrow, so no failed condition
	// cuts the test short and leaves later ones unmeasured.
	TEST_F(Conditions, TestingABlockAllocatesNothing)
	{
		if (!support::CountingAllocations())
			GTEST_SKIP() << "the sanitizer owns operator new";
		// Parsing allocates, so it has to be done before the first count is taken.
		const auto& block = config_test::OneRule(
			"KeywordInclude = A:ActorTypeNPC E:ArmorHelmet+-ArmorHeavy M:MagicDamageFire W:WeapTypeBow\n"
			"KeywordExclude = E:ArmorBoots\nRaceInclude = Nord.*\nRaceExclude = .*Vampire\nSex = M\n"
			"EditorID = Bandit.*\nAmmoType = 1\n").target;
		const auto* nord = ActorFor(Who::Nord);
		const auto* arrow = ProjectileFor(Ammo::Arrow);
		const auto before = support::AllocationCount();
		bool all = true;
		// Once a call returns false the && skips the remaining ones. The final check on the result
		// therefore also proves that all 100 calls were made.
		for (int i = 0; i < 100; ++i)
			all = all && block.Matches(nord, arrow, &_editorIDs);
		EXPECT_EQ(support::AllocationCount(), before);
		EXPECT_TRUE(all);
	}
}
