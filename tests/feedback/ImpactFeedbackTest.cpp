// The feedback of whole impacts through the impact handler: the player's headshot
// with the shipped INI, and the player struck.

#include <fstream>
#include <sstream>

#include "FeedbackWorld.h"
#include "Hooks.h"
#include "PerkConditions.h"
#include "RuleIndex.h"
#include "Tarsivel.h"
#include "support/Child.h"

namespace
{
	class ImpactFeedback : public feedback::World
	{
	protected:
		void SetUp() override
		{
			World::SetUp();
			Settings::ErrorSink sink;
			Settings::Parse(support::ReadFile(TARSIVEL_SHIPPED_INI), sink);
			ASSERT_TRUE(sink.errors.empty()) << sink.errors.front().message;

			player = ThePlayer({ 0, 0, 0 })->AsActor();
			target = PlaceNpc({ 0, 1000, 0 }, "Bandit");
			bow = feedback::MakeBow("HuntingBow", 8);
			arrow = feedback::MakeArrow("IronArrow");
			// The sound and the spell that the shipped head rule names.
			flames = feedback::MakeEffect("FireDamage");
			(void)feedback::MakeMagic(RE::FormType::Spell, "ExampleHeadshotDaze", "Daze", { flames });
			(void)sim::MakeSound("ExampleHeadshotSound");
			Tarsivel::PrepareRules();  // as at data load, once the forms exist
		}

		// A trivial shot (difficulty 1.0) into the head.
		sim::Shot HeadShot(RE::Actor* shooter)
		{
			auto* head = sim::FindNode(target->Get3D(), sim::Bone::kHead);
			EXPECT_NE(head, nullptr);
			auto shot = sim::Shot::At(shooter, target, head ? head->world.translate : RE::NiPoint3{},
				head ? head->AsNode() : nullptr);
			shot.weapon = bow;
			shot.ammo = arrow;
			shot.livingTime = 0.1F;
			shot.distanceMoved = 150.0F;
			shot.damage = 10.0F;
			return shot;
		}

		// The impact handler alone, as the projectile hook would call it.
		void ShootHead(RE::Actor* shooter)
		{
			const auto shot = HeadShot(shooter);
			projectile = Strike(shot);
			ASSERT_NE(projectile, nullptr);
			Hooks::CapturedHitDamage = shot.damage;  // as the damage capture has it
			Tarsivel::OnProjectileImpact(projectile, target->AsReference(), projectile->impacts().front());
		}

		RE::Actor* player{ nullptr };  // the player's actor
		RE::Actor* target{ nullptr };
		RE::TESObjectWEAP* bow{ nullptr };
		RE::TESAmmo* arrow{ nullptr };
		RE::EffectSetting* flames{ nullptr };
		RE::Projectile* projectile{ nullptr };
	};

	// The whole arrow through the patched game: damage capture, impact, hit.
	TEST_F(ImpactFeedback, ThePlayersHeadshotWithTheShippedSettings)
	{
		Tarsivel::ResolvePerkConditions();
		Tarsivel::PrepareRules();
		OpenWidget();
		ASSERT_TRUE(Hooks::Install(Game().Version()));

		const auto result = Game().FireArrow(HeadShot(player));
		EXPECT_TRUE(result.hitProcessed);
		EXPECT_FLOAT_EQ(result.damageApplied, 25.0F);  // the head's 2.5

		// HitNotificationMode 1: the message floats, with the effect's name, in one invoke.
		EXPECT_EQ(feedback::InvokedTexts(), (std::vector<std::string>{ "Headshot!", "Daze" }));
		EXPECT_EQ(sim::PlayedSounds(), (std::vector<std::string>{ "ExampleHeadshotSound" }));
		ASSERT_EQ(sim::Casts().size(), 1u);
		EXPECT_EQ(sim::Casts()[0].caster, player);
		// EXPNotificationMode 2: the difficulty (the head's 2.5) on the HUD, then the debug notice.
		EXPECT_EQ(feedback::HudTexts(),
			(std::vector<std::string>{ "Shot difficulty: 2.5", "Arrow hits NPC Head [Head]" }));
		const auto awards = sim::ExperienceAwards();
		ASSERT_EQ(awards.size(), 1u);
		EXPECT_EQ(awards[0].skill, RE::ActorValue::kArchery);
		EXPECT_FLOAT_EQ(awards[0].amount, 1.5F * 8.0F);
	}

	TEST_F(ImpactFeedback, WithoutTheWidgetTheMessageFallsBackToTheHud)
	{
		ShootHead(player);
		EXPECT_TRUE(sim::Invocations().empty());
		EXPECT_EQ(feedback::HudTexts(),
			(std::vector<std::string>{ "Headshot!", "Shot difficulty: 2.5", "Arrow hits NPC Head [Head]" }));
	}

	TEST_F(ImpactFeedback, ThePlayerStruckSeesWhoShotAndTheConsoleNamesTheNode)
	{
		auto* archer = PlaceNpc({ 0, 2000, 0 }, "Archer");
		target = player;
		ShootHead(archer);
		// HitNotificationMode 1 without the widget: the HUD, formatted for the player struck.
		EXPECT_EQ(feedback::HudTexts(), (std::vector<std::string>{ "Headshot! by Archer" }));
		EXPECT_EQ(sim::ConsoleLines(), (std::vector<std::string>{ "Enemy hits your 'NPC Head [Head]'" }));
		EXPECT_TRUE(sim::ExperienceAwards().empty());
	}
}
