// Location effects: which forms are cast, by whom and with what, the chance of
// each, and the names shown.

#include <algorithm>
#include <cstdlib>

#include "FeedbackWorld.h"
#include "LocationEffects.h"
#include "RuleIndex.h"

namespace
{
	using Tarsivel::FloatingTextBatch;
	using Archetype = RE::EffectSetting::Archetype;

	class LocationEffects : public feedback::World
	{
	protected:
		void SetUp() override
		{
			World::SetUp();
			player = ThePlayer()->AsActor();
			npc = PlaceNpc({ 0, 500, 0 }, "Bandit");
			damage = feedback::MakeEffect("FireDamage", Archetype::kValueModifier);
			peak = feedback::MakeEffect("FortifyHealth", Archetype::kPeakValueModifier);
			rule = feedback::Rule(".*");
			rule.FloatingColorSelf = 0xff4040;
			rule.FloatingColorEnemy = 0xff8000;
			rule.FloatingTextSize = 20;
			Hooks::CapturedHitDamage = 10.0F;
			Settings::Options.HPFactor = 0.0F;  // chances as written, unless a test scales them
		}

		RE::MagicItem* Item(RE::FormType type, const std::string& editorID, std::vector<RE::EffectSetting*> effects,
			const std::string& name = "Flames")
		{
			return feedback::MakeMagic(type, editorID, name, effects);
		}

		void Effects(std::vector<Settings::LocationEffect> effects) { rule.effects = std::move(effects); }

		// The effects' forms are looked up as at data load, after the test made them.
		void Cast(RE::Actor* target, RE::Actor* shooter, FloatingTextBatch& batch)
		{
			Tarsivel::ResolveRuleForms(rule);
			Tarsivel::CastLocationEffects(rule, target, shooter, shooter == player, target == player, batch);
		}

		RE::Actor* player{ nullptr };  // the player's actor
		RE::Actor* npc{ nullptr };
		RE::EffectSetting* damage{ nullptr };
		RE::EffectSetting* peak{ nullptr };
		Settings::LocationRule rule;
	};

	TEST_F(LocationEffects, CastsInstantlyWithTheFixedValues)
	{
		auto* spell = Item(RE::FormType::Spell, "FireBolt", { damage });
		Effects({ { "FireBolt", 100 } });
		FloatingTextBatch batch;
		Cast(npc, player, batch);
		const auto casts = sim::Casts();
		ASSERT_EQ(casts.size(), 1u);
		EXPECT_EQ(casts[0].caster, player);
		EXPECT_EQ(casts[0].source, 3u);  // instant
		EXPECT_EQ(casts[0].spell, spell);
		EXPECT_FALSE(casts[0].noHitEffectArt);
		EXPECT_EQ(casts[0].target, npc->AsReference());
		EXPECT_EQ(casts[0].effectiveness, 1.0F);
		EXPECT_FALSE(casts[0].hostileEffectivenessOnly);
		EXPECT_EQ(casts[0].magnitudeOverride, 0.0F);
		EXPECT_EQ(casts[0].blameActor, nullptr);
	}

	// Peak value modifiers (archetype 34) are the target's own; anything else comes
	// from the shooter, or the target when there is none.
	TEST_F(LocationEffects, TheCasterFollowsTheArchetypes)
	{
		struct Case
		{
			const char* what;
			std::vector<bool> peakEffects;  // per effect: a peak value modifier, else damage
			bool withShooter;
			bool shooterCasts;
		};
		const Case cases[] = {
			{ "damage spell, player shoots", { false }, true, true },
			{ "peak modifiers only", { true, true }, true, false },
			{ "peak then damage", { true, false }, true, true },
			{ "no effects at all", {}, true, false },
			{ "damage spell, no shooter", { false }, false, false },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.what);
			Reboot();
			std::vector<RE::EffectSetting*> effects;
			for (const bool isPeak : c.peakEffects)
				effects.push_back(isPeak ? peak : damage);
			Item(RE::FormType::Spell, "Chosen", effects);
			Effects({ { "Chosen", 100 } });
			FloatingTextBatch batch;
			Cast(npc, c.withShooter ? player : nullptr, batch);
			const auto casts = sim::Casts();
			ASSERT_EQ(casts.size(), 1u);
			EXPECT_EQ(casts[0].caster, c.shooterCasts ? player : npc);
			EXPECT_EQ(casts[0].target, npc->AsReference());
		}
	}

	TEST_F(LocationEffects, OnlyEnchantmentsSpellsAndPotionsAreCast)
	{
		struct Case
		{
			RE::FormType type;
			bool cast;
		};
		const Case cases[] = {
			{ RE::FormType::Enchantment, true },
			{ RE::FormType::Spell, true },
			{ RE::FormType::AlchemyItem, true },
			{ RE::FormType::Scroll, false },
			{ RE::FormType::Ingredient, false },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(static_cast<int>(c.type));
			Reboot();
			OpenWidget();
			Settings::Options.HitEffectNotification = true;
			Item(c.type, "Magic", { damage }, "Frost");
			Effects({ { "Magic", 100 } });
			FloatingTextBatch batch;
			Cast(npc, player, batch);
			EXPECT_EQ(sim::Casts().size(), c.cast ? 1u : 0u);
			EXPECT_EQ(batch.Entries().size(), c.cast ? 1u : 0u);  // a skipped form is not named
		}
	}

	TEST_F(LocationEffects, OtherFormsAndUnknownIDsAreSkippedSilently)
	{
		(void)sim::MakeSound("NotASpell");
		auto* spell = Item(RE::FormType::Spell, "FireBolt", { damage });
		Effects({ { "NotASpell", 100 }, { "NoSuchSpell", 100 }, { "", 100 }, { "FireBolt", 100 }, { "FireBolt", 100 } });
		FloatingTextBatch batch;
		Cast(npc, player, batch);
		const auto casts = sim::Casts();
		ASSERT_EQ(casts.size(), 2u);  // an effect listed twice is cast twice
		EXPECT_EQ(casts[0].spell, spell);
		EXPECT_EQ(casts[1].spell, spell);
		EXPECT_TRUE(sim::Notifications().empty());
		EXPECT_TRUE(sim::ConsoleLines().empty());
	}

	// A chance of 0 passes on a draw of 0: once in a hundred. The draws are replayed
	// from the same seed, so the count is exact.
	TEST_F(LocationEffects, AChanceOfZeroPassesOnADrawOfZero)
	{
		Item(RE::FormType::Spell, "FireBolt", { damage });
		Effects({ { "FireBolt", 0 } });
		constexpr std::size_t kImpacts = 5000;
		const auto draws = feedback::ReplayDraws(20261222, kImpacts);
		FloatingTextBatch batch;
		for (std::size_t i = 0; i < kImpacts; ++i)
			Cast(npc, player, batch);
		const auto zeros = static_cast<std::size_t>(std::count(draws.begin(), draws.end(), 0));
		EXPECT_GT(zeros, 0u);
		EXPECT_EQ(sim::Casts().size(), zeros);
	}

	// One draw per effect with an editor ID; none for an empty one.
	TEST_F(LocationEffects, EachEffectDrawsOnceAndAnEmptyIDNotAtAll)
	{
		Item(RE::FormType::Spell, "FireBolt", { damage });
		Item(RE::FormType::Spell, "IceSpike", { damage });
		Effects({ { "FireBolt", 50 }, { "", 50 }, { "IceSpike", 50 } });
		constexpr std::size_t kImpacts = 400;
		const auto draws = feedback::ReplayDraws(7, kImpacts * 2);
		FloatingTextBatch batch;
		for (std::size_t i = 0; i < kImpacts; ++i)
			Cast(npc, player, batch);
		std::size_t expected = 0;
		for (const int d : draws)
			expected += d <= 50 ? 1 : 0;
		EXPECT_EQ(sim::Casts().size(), expected);
	}

	// HPFactor 0.25 with cap: a hit of a tenth of the base health scales 100 to 40.
	TEST_F(LocationEffects, TheChanceIsScaledByTheCapturedDamage)
	{
		Item(RE::FormType::Spell, "FireBolt", { damage });
		Effects({ { "FireBolt", 100 } });
		Settings::Options.HPFactor = 0.25F;
		Settings::Options.HPFactorCap = true;
		Hooks::CapturedHitDamage = 10.0F;  // the NPC's base health is 100
		constexpr std::size_t kImpacts = 1000;
		const auto draws = feedback::ReplayDraws(99, kImpacts);
		FloatingTextBatch batch;
		for (std::size_t i = 0; i < kImpacts; ++i)
			Cast(npc, player, batch);
		const auto expected = static_cast<std::size_t>(std::count_if(draws.begin(), draws.end(), [](int d) { return d <= 40; }));
		EXPECT_EQ(sim::Casts().size(), expected);
	}

	// Names need HitEffectNotification and the player's part in the hit, or NPCHitNotification.
	TEST_F(LocationEffects, NamesAreAddedByTheirOwnOptions)
	{
		struct Case
		{
			const char* what;
			bool hitEffectNotification;
			bool npcHitNotification;
			int shooter;  // 0 player, 1 NPC, 2 none
			bool targetIsPlayer;
			bool named;
		};
		const Case cases[] = {
			{ "player shoots", true, false, 0, false, true },
			{ "option off", false, true, 0, false, false },
			{ "NPC on NPC", true, false, 1, false, false },
			{ "NPC on NPC, NPCHitNotification", true, true, 1, false, true },
			{ "player struck, PlayerHitNotification off", true, false, 1, true, true },
			{ "trap arrow on NPC", true, false, 2, false, false },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.what);
			Reboot();
			OpenWidget();
			Settings::Options.HitEffectNotification = c.hitEffectNotification;
			Settings::Options.NPCHitNotification = c.npcHitNotification;
			Settings::Options.PlayerHitNotification = false;
			Settings::Options.HitNotificationMode = 0;  // plays no part here
			auto* archer = PlaceNpc({ 0, 900, 0 }, "Archer");
			RE::Actor* shooter = c.shooter == 0 ? player : c.shooter == 1 ? archer : nullptr;
			RE::Actor* target = c.targetIsPlayer ? player : npc;
			Item(RE::FormType::Spell, "FireBolt", { damage }, "Fire Bolt");
			Effects({ { "FireBolt", 100 } });
			FloatingTextBatch batch;
			Tarsivel::ResolveRuleForms(rule);
			Tarsivel::CastLocationEffects(rule, target, shooter, c.shooter == 0, c.targetIsPlayer, batch);
			EXPECT_EQ(sim::Casts().size(), 1u);
			ASSERT_EQ(batch.Entries().size(), c.named ? 1u : 0u);
			if (c.named) {
				EXPECT_STREQ(batch.Entries()[0].text.GetString(), "Fire Bolt");
				EXPECT_EQ(batch.Entries()[0].color.GetNumber(), static_cast<double>(c.targetIsPlayer ? 0xff4040 : 0xff8000));
				EXPECT_EQ(batch.Entries()[0].size.GetNumber(), 20.0);
			}
			EXPECT_TRUE(sim::Notifications().empty());  // never on the HUD
		}
	}
}
