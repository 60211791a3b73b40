// Perk conditions: resolution at data load with its console line, and a perk that
// decides whether a rule applies to a hit.

#include <fmt/format.h>

#include "FeedbackWorld.h"
#include "PerkConditions.h"
#include "RuleIndex.h"
#include "Tarsivel.h"

namespace
{
	constexpr const char* kMissingLine = "Tarsivel: Cannot find perk '{}' to copy condition from.";

	class PerkConditions : public feedback::World
	{
	protected:
		void AddRule(const std::string& perk, float multiplier = 1.0F)
		{
			auto rule = feedback::Rule(".*Head.*");
			rule.UsePerkCondition = perk;
			rule.Multiplier = multiplier;
			Settings::LocationRules.push_back(std::move(rule));
		}
	};

	TEST_F(PerkConditions, RulesAreConnectedToThePerksOwnList)
	{
		auto* perk = feedback::MakePerk("Sharpshooter", sim::Condition::kGetDead);
		AddRule("Sharpshooter");
		AddRule("");
		AddRule("sharpshooter");  // the game's strings decide letter case
		Tarsivel::ResolvePerkConditions();
		Tarsivel::PrepareRules();
		EXPECT_EQ(Settings::LocationRules[0].perkCondition, &perk->perkConditions);
		EXPECT_EQ(Settings::LocationRules[1].perkCondition, nullptr);
		EXPECT_EQ(Settings::LocationRules[2].perkCondition, &perk->perkConditions);
		EXPECT_TRUE(sim::ConsoleLines().empty());
	}

	TEST_F(PerkConditions, AMissingPerkOrAnotherFormIsReportedOnTheConsole)
	{
		(void)feedback::MakeMagic(RE::FormType::Spell, "Firebolt", "Firebolt", {});
		AddRule("NoSuchPerk");
		AddRule("Firebolt");
		Tarsivel::ResolvePerkConditions();
		Tarsivel::PrepareRules();
		EXPECT_EQ(Settings::LocationRules[0].perkCondition, nullptr);
		EXPECT_EQ(Settings::LocationRules[1].perkCondition, nullptr);
		EXPECT_EQ(sim::ConsoleLines(), (std::vector<std::string>{ fmt::format(kMissingLine, "NoSuchPerk"),
			fmt::format(kMissingLine, "Firebolt") }));

		// Again on a second data-loaded message, the line too.
		Tarsivel::ResolvePerkConditions();
		Tarsivel::PrepareRules();
		EXPECT_EQ(sim::ConsoleLines().size(), 4u);
	}

	// Through the impact handler: the perk is tested with the shooter as subject, and
	// a perk that is false skips the rule as a failed condition does.
	class PerkOnHit : public PerkConditions
	{
	protected:
		void SetUp() override
		{
			PerkConditions::SetUp();
			marksman = sim::MakeNpc("Marksman");
			novice = sim::MakeNpc("Novice");
			(void)feedback::MakePerk("MarksmanOnly", sim::Condition::kGetIsID, marksman);
			target = PlaceNpc({ 0, 1000, 0 }, "Bandit");
		}

		// The multiplier queued for one arrow into the target's head.
		float HeadShotBy(RE::TESNPC* base)
		{
			auto* shooter = sim::PlaceHumanoid(base, { 0, 0, 0 });
			auto* head = sim::FindNode(target->Get3D(), sim::Bone::kHead);
			EXPECT_NE(head, nullptr);
			auto shot = sim::Shot::At(shooter, target, head->world.translate, head->AsNode());
			auto* projectile = Strike(shot);
			Hooks::ResetPendingHits();
			Tarsivel::OnProjectileImpact(projectile, target->AsReference(), projectile->impacts().front());
			const auto pending = Hooks::PendingHitsSnapshot();
			return pending.empty() ? 0.0F : pending.back().multiplier;
		}

		RE::TESNPC* marksman{ nullptr };
		RE::TESNPC* novice{ nullptr };
		RE::Actor* target{ nullptr };
	};

	TEST_F(PerkOnHit, APerkFalseForTheShooterSkipsToTheNextRule)
	{
		AddRule("MarksmanOnly", 2.0F);
		AddRule("", 3.0F);
		Tarsivel::ResolvePerkConditions();
		Tarsivel::PrepareRules();
		EXPECT_EQ(HeadShotBy(marksman), 2.0F);  // the first rule applies and ends the loop
		EXPECT_EQ(HeadShotBy(novice), 3.0F);
	}

	TEST_F(PerkOnHit, ARuleWithAMissingPerkAppliesWithoutIt)
	{
		AddRule("NoSuchPerk", 2.0F);
		AddRule("", 3.0F);
		Tarsivel::ResolvePerkConditions();
		Tarsivel::PrepareRules();
		EXPECT_EQ(sim::ConsoleLines(), (std::vector<std::string>{ fmt::format(kMissingLine, "NoSuchPerk") }));
		EXPECT_EQ(HeadShotBy(novice), 2.0F);
	}
}
