// The std::regex_match baseline of the impact handler.

#include "RegexBaseline.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <optional>
#include <regex>
#include <string_view>
#include <vector>


#include "Amplify.h"
#include "Chance.h"
#include "FloatingText.h"
#include "LocationEffects.h"
#include "Notifications.h"
#include "ShotDifficulty.h"
#include "FormEditorIDMap.h"
#include "HitNode.h"
#include "PendingHits.h"
#include "SKSE/WinAPI.h"
#include "Settings.h"
#include "Tarsivel.h"

namespace baseline
{
	namespace
	{
		// The handler's debugger line, made the same way.
		void Trace(std::string_view what, std::string_view name) noexcept
		{
			// Room is 255 characters plus the terminator. With "node" the fixed pieces take 15, so
			// a name of 240 or more is cut to 240 and the newline is dropped.
			char line[256];
			std::size_t used = 0;
			// Pieces copied in place: a formatter costs more than the rest of a miss.
			const auto put = [&](std::string_view piece) {
				// used never passes 255, so this unsigned subtraction can't wrap, and a full
				// buffer just copies zero bytes.
				const auto count = std::min(piece.size(), sizeof line - 1 - used);
				std::memcpy(line + used, piece.data(), count);
				used += count;
			};
			put("Tarsivel: ");
			put(what);
			put(" ");
			put(name);
			put("\n");
			line[used] = '\0';
			SKSE::WinAPI::WriteDebugOutput(line);
		}

		using Regex = std::optional<std::regex>;  // none: the empty pattern, which matches nothing

		// An empty pattern must stay none: std::regex_match with an empty regex would accept an
		// empty name. A malformed pattern throws std::regex_error from here.
		Regex Twin(const Settings::Pattern& p)
		{
			return p.empty() ? Regex{} : Regex{ std::regex(p.text(), std::regex::ECMAScript) };
		}

		bool Match(const Regex& r, std::string_view text)
		{
			return r && std::regex_match(text.begin(), text.end(), *r);
		}

		// Holds only the compiled patterns. Keywords, sex and ammunition are still read from the
		// Settings conditions, so Matches needs both objects for the same actor.
		struct Conditions
		{
			Regex editorID;
			std::vector<std::regex> raceInclude;
			std::vector<std::regex> raceExclude;
		};

		struct Rule
		{
			Regex regexp;
			Conditions target;
			Conditions shooter;
		};

		Regex Exclude;
		Regex PlayerInclude;
		// Parallel to Settings::LocationRules: the impact loop reads both with one index, so
		// Prepare must run again whenever that list changes.
		std::vector<Rule> Rules;

		Conditions TwinConditions(const Settings::ActorConditions& c)
		{
			Conditions out{ Twin(c.EditorID), {}, {} };
			for (const auto& p : c.RaceInclude)
				out.raceInclude.emplace_back(p.text(), std::regex::ECMAScript);
			for (const auto& p : c.RaceExclude)
				out.raceExclude.emplace_back(p.text(), std::regex::ECMAScript);
			return out;
		}

		// ActorConditions::Matches with its patterns through std::regex.
		bool Matches(const Settings::ActorConditions& c, const Conditions& twin, const RE::Actor* actor,
			const RE::Projectile* projectile)
		{
			const auto holds = [&](const Settings::StringFilterList& line) { return line.Matches(actor, projectile); };
			// An empty include list lets everything through; otherwise one matching line is
			// enough.
			if (!c.KeywordInclude.empty() && std::none_of(c.KeywordInclude.begin(), c.KeywordInclude.end(), holds))
				return false;
			if (std::any_of(c.KeywordExclude.begin(), c.KeywordExclude.end(), holds))
				return false;

			const auto* npc = actor ? actor->GetActorBase() : nullptr;
			const auto* race = npc ? npc->GetRace() : nullptr;
			const std::string_view raceID = race ? race->GetFormEditorID() : "";
			const auto matchesRace = [&](const std::regex& r) {
				return std::regex_match(raceID.begin(), raceID.end(), r);
			};
			// Without an actor an include list fails, while the exclude list below is passed over.
			if (!twin.raceInclude.empty() &&
				(!actor || std::none_of(twin.raceInclude.begin(), twin.raceInclude.end(), matchesRace)))
				return false;
			if (actor && std::any_of(twin.raceExclude.begin(), twin.raceExclude.end(), matchesRace))
				return false;
			// -1 accepts either sex, 1 wants female and 0 wants not female. Once a sex is asked
			// for, a missing base NPC fails.
			if (c.Sex != -1 && (!npc || c.Sex != (npc->IsFemale() ? 1 : 0)))
				return false;
			if (twin.editorID) {
				if (!npc)
					return false;
				auto* root = const_cast<RE::TESNPC*>(npc)->GetRootFaceNPC();
				if (!Match(twin.editorID, Tarsivel::FormEditorIDMap.Find(root->GetFormID())))
					return false;
			}
			// 0 accepts any ammunition, 1 only non-bolts and 2 only bolts. With no projectile or
			// no ammunition source the condition passes.
			if (const auto* ammo = c.AmmoType != 0 && projectile ? projectile->ammoSource() : nullptr)
				return ammo->IsBolt() ? c.AmmoType == 2 : c.AmmoType == 1;
			return true;
		}

		// The search as written: eligibility by pattern first, then the distance.
		RE::NiNode* Find(RE::NiNode* node, const RE::NiPoint3& p, float& distance, bool player, bool exempt)
		{
			RE::NiNode* best = nullptr;
			// Distances here are squared, so the limit is compared as a squared value too.
			float bestDistance = Tarsivel::kHitNodeSearchLimit;
			for (auto* child : *node) {
				auto* childNode = child ? child->AsNode() : nullptr;
				if (!childNode)
					continue;
				float d = Tarsivel::kHitNodeSearchLimit;
				// The exemption is not handed down: below the starting node, a node needs a
				// collision object unless the target is the player.
				auto* found = Find(childNode, p, d, player, false);
				// Strictly less, so the earlier of two equally near siblings is kept, and a
				// subtree that found nothing, still at the limit, never replaces a result.
				if (d < bestDistance) {
					best = found;
					bestDistance = d;
				}
			}
			distance = bestDistance;
			if (!(exempt || player || node->object.collisionObject))
				return best;
			const auto name = node->object.name.view();
			// With no PlayerInclude pattern Match is false for every name, so no node of the
			// player qualifies.
			if (Match(Exclude, name) || (player && !Match(PlayerInclude, name)))
				return best;
			const auto& t = node->object.world.translate;
			const float d = (t.x - p.x) * (t.x - p.x) + (t.y - p.y) * (t.y - p.y) + (t.z - p.z) * (t.z - p.z);
			// A tie goes to this node over its descendants: if the best child is at 4 and this
			// node is also at 4, this node is returned. Written as a negation so that a NaN
			// distance is refused as well.
			if (!(d <= bestDistance))
				return best;
			distance = d;
			return node;
		}
	}

	void Prepare()
	{
		Exclude = Twin(Settings::LocationExclude);
		PlayerInclude = Twin(Settings::PlayerNodeInclude);
		// Cleared first so that a second call doesn't append behind stale rules and shift the
		// indices.
		Rules.clear();
		for (const auto& rule : Settings::LocationRules)
			Rules.push_back({ Twin(rule.Regexp), TwinConditions(rule.target), TwinConditions(rule.shooter) });
	}

	RE::NiNode* LocateHitNode(RE::Actor* target, const RE::Projectile::ImpactData& impact)
	{
		RE::NiNode* candidate = impact.damageRootNode;
		// The impact's own node is taken without any pattern or distance test; the search runs
		// only when it is missing or the hitbox check is ignored.
		if (!candidate || Settings::IgnoreHitboxCheck) {
			auto* root3D = target->Get3D();
			auto* root = root3D ? root3D->AsNode() : nullptr;
			if (!root)
				return nullptr;
			float d = 0.0F;
			candidate = Find(root, impact.desiredTargetLoc, d, target->IsPlayerRef(), Settings::IgnoreHitboxCheck);
			if (!candidate)
				return nullptr;
		}
		auto* parent = candidate->object.parent;
		// Not a user pattern: compared as the handler compares it.
		if (parent && parent->object.name.size() == 6) {
			// A hit on a direct child of a node named "shield", in any letter case, counts as a
			// hit on that parent. The unsigned char cast keeps std::toupper defined for negative
			// chars.
			const auto n = parent->object.name.view();
			bool shield = true;
			for (std::size_t i = 0; i < 6; ++i)
				shield = shield && std::toupper(static_cast<unsigned char>(n[i])) == "SHIELD"[i];
			if (shield)
				return parent;
		}
		return candidate;
	}

	float OnProjectileImpact(RE::Projectile* projectile, RE::TESObjectREFR* targetRef, RE::Projectile::ImpactData* impact)
	{
		if (!projectile || !targetRef || !impact || targetRef->IsDead(true) ||
			!projectile->Is(RE::FormType::ProjectileArrow) || !targetRef->Is(RE::FormType::ActorCharacter) ||
			(projectile->flags() & 0x20000) != 0)
			return 0.0F;
		auto* target = targetRef->As<RE::Actor>();
		auto shooterRef = RE::LookupReferenceByHandle(projectile->shooter());
		// A shooter that isn't an actor is treated as no shooter: rules can still apply, but no
		// pending hit is queued and the result is 0.
		if (shooterRef && !shooterRef->Is(RE::FormType::ActorCharacter))
			shooterRef.reset();
		auto* shooter = shooterRef ? shooterRef->As<RE::Actor>() : nullptr;
		if (shooter && !shooter->IsValidTarget(target))
			return 0.0F;
		auto* node = LocateHitNode(target, *impact);
		if (!node)
			return 0.0F;
		const auto name = node->object.name.view();
		Trace("node", name);
		const bool shooterIsPlayer = shooter && shooter->GetFormID() == 0x14;
		const bool targetIsPlayer = target->GetFormID() == 0x14;

		// The null shooter and target double as flags. Both are filled in only when a rule
		// applies, and the code after the loop tests them.
		Hooks::PendingHit pending{ nullptr, nullptr, {}, 1.0F, nullptr, 0 };
		float highestDifficulty = 1.0F;
		Tarsivel::FloatingTextBatch batch;
		for (std::size_t i = 0; i < Settings::LocationRules.size(); ++i) {
			const auto& rule = Settings::LocationRules[i];
			const auto& twin = Rules[i];
			if (!rule.hasRegexp || !Match(twin.regexp, name))
				continue;
			auto chance = rule.SuccessChance;
			// CapturedHitDamage already carries the multipliers of earlier rules: 20 damage after
			// a 1.5 rule with Continue is judged here as 30.
			if (rule.SuccessHPFactor != 0.0F)
				chance = Tarsivel::ScaledChance(chance, Tarsivel::HealthChanceFactor(rule.SuccessHPFactor,
					Hooks::CapturedHitDamage, target, rule.SuccessHPFactorCap));
			// The roll comes before the actor conditions, so it is made for every rule whose name
			// matches. Reordering these tests would change how many rolls an impact makes.
			if (!Tarsivel::RollPercent(chance) || !Matches(rule.target, twin.target, target, projectile) ||
				!Matches(rule.shooter, twin.shooter, shooter, projectile) ||
				(rule.perkCondition && !rule.perkCondition->IsTrue(RE::AsReference(shooter), target->AsReference())))
				continue;
			Trace("rule", rule.name);

			pending.shooter = shooter;
			pending.target = target;
			pending.position = impact->desiredTargetLoc;
			// Multipliers compound over continued rules, 2.0 then 1.5 giving 3.0, while Difficulty
			// keeps only the highest.
			pending.multiplier *= rule.Multiplier;
			highestDifficulty = std::max(highestDifficulty, rule.Difficulty);
			const auto now = static_cast<std::uint64_t>(SKSE::WinAPI::QueryPerformanceCounter());
			// A tenth of a second ahead: at 10,000,000 ticks a second this adds 1,000,000. The sum
			// is unsigned because signed overflow would be undefined.
			pending.expiry = static_cast<std::int64_t>(now + static_cast<std::uint64_t>(Tarsivel::PerformanceFrequency) / 10);
			Hooks::CapturedHitDamage *= rule.Multiplier;
			// Only a sticking arrow is turned into a bounce, and the result is written to both the
			// missile and the impact data so that they agree.
			if (rule.Deflect && projectile->AsMissile() &&
				projectile->AsMissile()->impactResult() == RE::ImpactResult::kStick) {
				projectile->AsMissile()->impactResult() = RE::ImpactResult::kBounce;
				impact->impactResult = RE::ImpactResult::kBounce;
			}
			// A later rule's form replaces an earlier one; an ID that isn't found leaves the
			// earlier override in place.
			if (!rule.ImpactData.empty())
				if (auto* form = Tarsivel::LookupFormByEditorID(rule.ImpactData)) {
					Hooks::ImpactOverride = form->As<RE::BGSImpactData>();
					pending.impact = Hooks::ImpactOverride;
				}
			if (shooter) {
				if (Settings::AmplifyEnchantment)
					Tarsivel::AmplifyActiveEffects(target, shooter, rule.Multiplier);
				Tarsivel::PlayRuleHitSound(rule, shooterIsPlayer, targetIsPlayer);
				Tarsivel::ShowHitMessage(rule, shooter, shooterIsPlayer, targetIsPlayer, batch);
			}
			// Unlike the sound and message above, location effects are cast even when there is no
			// shooter.
			Tarsivel::CastLocationEffects(rule, target, shooter, shooterIsPlayer, targetIsPlayer, batch);
			if (!rule.Continue)
				break;
		}
		if (pending.shooter)
			Hooks::AppendPendingHit(pending);
		// Runs for a player's shot even if no rule applied; the target flag tells the two cases
		// apart. It must precede ShowImpactText, which takes the batch passed here.
		if (shooterIsPlayer)
			Tarsivel::AwardShotDifficulty(projectile, target, RE::PlayerCharacter::From(shooter),
				pending.target != nullptr, highestDifficulty, batch);
		Tarsivel::ShowImpactText(batch, target, impact->desiredTargetLoc, shooterIsPlayer, targetIsPlayer);
		Tarsivel::ShowDebugNotices(node->GetName(), shooterIsPlayer, targetIsPlayer);
		return pending.shooter ? pending.multiplier : 0.0F;
	}
}
