// The projectile impact handler: entry tests, the hit node, the rule loop, and the
// hand-over of the applied rules to the game's hit processing.
//
// Runs for every arrow impact on a game thread, so it allocates nothing: the
// patterns were compiled at load, and the perk conditions and the forms the rules
// name were looked up at data load (RuleIndex.h). Nothing is looked up by text here.

#include "Tarsivel.h"

#include <algorithm>

#include "Amplify.h"
#include "Chance.h"
#include "DebugTrace.h"
#include "FloatingText.h"
#include "FormEditorIDMap.h"
#include "HeldProduct.h"
#include "HitNode.h"
#include "LocationEffects.h"
#include "Notifications.h"
#include "PendingHits.h"
#include "RuleIndex.h"
#include "SKSE/WinAPI.h"
#include "Settings.h"
#include "ShotDifficulty.h"

namespace Tarsivel
{
	std::int64_t PerformanceFrequency = 0;

	namespace
	{
		constexpr std::uint32_t kPlayerFormID = 0x14;
		// The game's own marker on projectiles it does not count as shot arrows.
		constexpr std::uint32_t kIgnoredProjectileFlag = 0x20000;

		bool Ignored(const RE::Projectile* projectile, RE::TESObjectREFR* target,
			const RE::Projectile::ImpactData* impact)
		{
			return !projectile || !target || !impact || target->IsDead(true) ||
			       !projectile->Is(RE::FormType::ProjectileArrow) || !target->Is(RE::FormType::ActorCharacter) ||
			       (projectile->flags() & kIgnoredProjectileFlag) != 0;
		}

		// A tenth of a second from now on the performance counter.
		std::int64_t Expiry()
		{
			const auto now = static_cast<std::uint64_t>(SKSE::WinAPI::QueryPerformanceCounter());
			const auto tenth = static_cast<std::uint64_t>(PerformanceFrequency) / 10;
			return static_cast<std::int64_t>(now + tenth);
		}

		// The rest of a rule's tests, once its pattern matched.
		bool RuleApplies(const Settings::LocationRule& rule, RE::Projectile* projectile, RE::Actor* target,
			RE::Actor* shooter)
		{
			auto chance = rule.SuccessChance;
			if (rule.SuccessHPFactor != 0.0F)
				chance = ScaledChance(chance,
					HealthChanceFactor(rule.SuccessHPFactor, Hooks::CapturedHitDamage, target, rule.SuccessHPFactorCap));
			if (!RollPercent(chance))
				return false;

			if (!rule.target.Matches(target, projectile, FormEditorIDMap) ||
				!rule.shooter.Matches(shooter, projectile, FormEditorIDMap))
				return false;
			return !rule.perkCondition || rule.perkCondition->IsTrue(RE::AsReference(shooter), target->AsReference());
		}

		// An editor ID that finds nothing changes nothing; a form of another type
		// clears what an earlier rule chose.
		void ReplaceImpact(const Settings::LocationRule& rule, Hooks::PendingHit& pending)
		{
			auto* form = rule.impactForm;
			if (!form)
				return;
			auto* impactForm = form->As<RE::BGSImpactData>();
			if (!impactForm)
				TraceImpactCleared(rule.name);
			Hooks::ImpactOverride = impactForm;
			pending.impact = impactForm;
		}

		void Deflect(RE::Projectile* projectile, RE::Projectile::ImpactData* impact)
		{
			// Only arrows get here, and an arrow is a missile, which holds the result.
			auto* missile = projectile->AsMissile();
			if (!missile || missile->impactResult() != RE::ImpactResult::kStick)
				return;
			missile->impactResult() = RE::ImpactResult::kBounce;
			impact->impactResult = RE::ImpactResult::kBounce;
		}
	}

	void OnProjectileImpact(RE::Projectile* projectile, RE::TESObjectREFR* targetRef, RE::Projectile::ImpactData* impact)
	{
		if (Ignored(projectile, targetRef, impact))
			return;
		auto* target = targetRef->As<RE::Actor>();

		// Held until the call ends; a shooter that is not an actor counts as none.
		auto shooterRef = RE::LookupReferenceByHandle(projectile->shooter());
		auto* shooter = shooterRef ? shooterRef->As<RE::Actor>() : nullptr;
		if (!shooter)
			shooterRef.reset();
		if (shooter && !shooter->IsValidTarget(target))
			return;
		const bool shooterIsPlayer = shooter && shooter->GetFormID() == kPlayerFormID;
		const bool targetIsPlayer = target->GetFormID() == kPlayerFormID;

		auto* hitNode = LocateHitNode(target, *impact);
		if (!hitNode)
			return;
		const auto nodeName = hitNode->object.name.view();
		TraceNode(nodeName);

		Hooks::PendingHit pending{ nullptr, nullptr, {}, 1.0F, nullptr, 0 };
		float highestDifficulty = 1.0F;
		FloatingTextBatch batch;

		const auto heads = RuleHeads();
		const auto* rules = Settings::LocationRules.data();
		for (std::size_t i = 0; i < heads.size(); ++i) {
			const auto& rule = rules[i];
			if (!PatternMatches(heads[i], rule, nodeName) || !RuleApplies(rule, projectile, target, shooter))
				continue;
			TraceRule(rule.Multiplier, rule.name);

			pending.shooter = shooter;
			pending.target = target;
			pending.position = impact->desiredTargetLoc;
			pending.multiplier = HeldProduct(pending.multiplier, rule.Multiplier);
			highestDifficulty = std::max(highestDifficulty, rule.Difficulty);
			pending.expiry = Expiry();

			// Later rules and this rule's effect chances see the scaled damage.
			Hooks::CapturedHitDamage = HeldProduct(Hooks::CapturedHitDamage, rule.Multiplier);
			if (rule.Deflect)
				Deflect(projectile, impact);
			ReplaceImpact(rule, pending);

			if (shooter) {
				if (Settings::Options.AmplifyEnchantment)
					AmplifyActiveEffects(target, shooter, rule.Multiplier);
				PlayRuleHitSound(rule, shooterIsPlayer, targetIsPlayer);
				ShowHitMessage(rule, shooter, shooterIsPlayer, targetIsPlayer, batch);
			}
			CastLocationEffects(rule, target, shooter, shooterIsPlayer, targetIsPlayer, batch);

			if (!rule.Continue)
				break;
		}

		// Only a shooting actor's hit can be matched by the game's hit processing.
		if (pending.shooter)
			Hooks::AppendPendingHit(pending);
		else if (pending.target)
			TraceNotQueued(pending.multiplier);

		if (shooterIsPlayer)
			AwardShotDifficulty(projectile, target, RE::PlayerCharacter::From(shooter), pending.target != nullptr,
				highestDifficulty, batch);
		ShowImpactText(batch, target, impact->desiredTargetLoc, shooterIsPlayer, targetIsPlayer);
		ShowDebugNotices(hitNode->GetName(), shooterIsPlayer, targetIsPlayer);
	}
}
