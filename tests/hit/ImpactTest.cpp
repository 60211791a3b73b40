// The projectile impact handler: the entry tests, the rule loop, and what an applied
// rule leaves behind (the pending hit, the scaled damage, the impact, the bounce).

#include <cstdlib>
#include <ostream>
#include <functional>
#include <limits>
#include <vector>

#include "DebugTrace.h"
#include "FormEditorIDMap.h"
#include "HitWorld.h"
#include "RuleIndex.h"

namespace
{
	using hit::Rule;
	using RE::ImpactResult;

	// The seed under which the first draws of rand() % 100 are `draws`, found by trying.
	unsigned SeedFor(const std::function<bool(const std::vector<int>&)>& wanted, std::size_t count)
	{
		// The sequence of rand() differs between C libraries, so the seed is searched for rather
		// than written down. Callers ignore the returned seed; what they use is the state the
		// generator is left in.
		for (unsigned seed = 1; seed < 100000; ++seed) {
			std::srand(seed);
			std::vector<int> draws(count);
			for (auto& d : draws)
				d = std::rand() % 100;
			if (wanted(draws)) {
				// The trial has used up the wanted draws. Seeding again rewinds the generator, so
				// the handler's first draw is draws[0].
				std::srand(seed);
				return seed;
			}
		}
		ADD_FAILURE() << "no seed gives the wanted draws";
		return 0;
	}

	class ImpactHandler : public hit::World
	{
	protected:
		void SetUp() override
		{
			World::SetUp();
			// The archer stands 500 units from the target, which is at the origin.
			shooter = PlaceNpc({ 0, -500, 0 }, "Archer");
			target = PlaceNpc({ 0, 0, 0 }, "Bandit");
			// Made before any test calls SetRules, because the rules' form names are resolved
			// there.
			impactForm = sim::MakeImpact("ArrowSparksImpact");
			// A base of 10 makes the expected damage easy to read: a product of 3 gives 30.
			Hooks::CapturedHitDamage = 10.0F;
			// Moves the clock off its starting value, so that an expiry computed without the
			// current time would not match.
			Game().AdvanceClock(123456);
		}

		// The player's kind of arrow: reported node, stuck in the target.
		sim::Shot ShotAt(const char* node, sim::Ref from = nullptr)
		{
			// A null `from` means the archer. A test that wants no shooter clears shot.shooter
			// afterwards.
			return sim::Shot::At(from ? from : sim::Ref{ shooter }, target, PointOf(target, node), NodeOf(target, node));
		}

		Arrow Fire(const sim::Shot& shot) { return Fire(shot, shot.target); }
		Arrow Fire(const sim::Shot& shot, RE::TESObjectREFR* struck)
		{
			// The handler runs after the strike but before the game has processed the hit, which
			// is when it must queue its entry.
			auto arrow = Strike(shot);
			Tarsivel::OnProjectileImpact(arrow.projectile, struck, arrow.impact);
			return arrow;
		}

		static void SetRules(std::vector<Settings::LocationRule> rules)
		{
			Settings::LocationRules = std::move(rules);
			// Has to follow each assignment, since rules that were replaced without being prepared
			// apply nowhere.
			Tarsivel::PrepareRules();
		}

		RE::Actor* shooter{ nullptr };
		RE::Actor* target{ nullptr };
		RE::BGSImpactData* impactForm{ nullptr };
	};

	// ---- entry tests: each one ends the call with no output at all ----

	enum class Fault
	{
		// The control case: the same rule and effect must change something, or the unchanged
		// outputs of the other cases would prove nothing.
		kNone,
		kNullProjectile,
		kNullTarget,
		kNullImpact,
		kDeadTarget,
		kMissile,
		kNotAnActor,
		kIgnoredFlag,
		kNotAValidTarget,
		// The reported node is removed as well, so the handler must search from a point that is
		// too far away.
		kNoNodeNear,
		kNo3D,
	};

	struct EntryCase
	{
		const char* what;
		Fault fault;
	};
	// Googletest finds this overload through the type's namespace and uses it to name the case in
	// its output.
	void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.what; }

	class Entry : public ImpactHandler, public testing::WithParamInterface<EntryCase>
	{
	};

	// Starts from a shot that would succeed, breaks one thing, and compares snapshots taken on
	// both sides of the handler call.
	TEST_P(Entry, ProducesNoOutputAtAll)
	{
		const auto fault = GetParam().fault;
		// A rule that changes everything it can, and a fresh enchantment to amplify.
		auto rule = Rule(".*", 2.0F);
		// The rule asks for a bounce, another impact, a message and a sound, so a handler that
		// stops too late leaves a trace in at least one field of Outputs.
		rule.Deflect = true;
		rule.ImpactData = "ArrowSparksImpact";
		rule.Message = "Hit!";
		rule.HitSound = "HitSoundX";
		SetRules({ rule });
		auto* fire = sim::MakeMagicEffect({ .editorID = "FireDamage", .flags = RE::EffectSetting::kPowerAffectsMagnitude });
		// Cast by the shooter, since the handler amplifies only the shooter's own magic.
		auto* effect = sim::AddActiveEffect(target, { .baseEffect = fire, .caster = shooter, .magnitude = 10.0F });

		// Built before the switch, because the aim is read from the target's 3D, which one case
		// takes away.
		auto shot = ShotAt(sim::Bone::kHead);
		RE::TESObjectREFR* struck = target->AsReference();
		// These faults are set before the strike so the projectile carries them. The three null
		// cases reach the default here and take effect in the call itself.
		switch (fault) {
		case Fault::kDeadTarget: sim::SetDead(target, true); break;
		case Fault::kMissile: shot.type = RE::FormType::ProjectileMissile; break;
		case Fault::kNotAnActor:
			struck = sim::PlaceObject(RE::AsBoundObject(sim::MakeArmor({ .editorID = "Barrel" })), { 0, 0, 0 });
			// The shot and the handler must name the same reference, so the barrel replaces the
			// target in both.
			shot.target = struck;
			break;
		case Fault::kIgnoredFlag: shot.flags = 0x20000; break;
		case Fault::kNotAValidTarget: sim::SetValidTarget(shooter, target, false); break;
		case Fault::kNoNodeNear:
			shot.impacts.front().node = nullptr;
			shot.impacts.front().point = { 0, 0, 5000 };
			break;
		case Fault::kNo3D:
			shot.impacts.front().node = nullptr;
			sim::Set3D(target, nullptr);
			break;
		default: break;
		}
		auto arrow = Strike(shot);
		// Read after the strike, so that only references taken by the handler are compared.
		const auto refsBefore = Game().RefCount(shooter);
		// Uses the real projectile and record even where the handler will be given null, so a
		// change to either still shows.
		const auto before = hit::Observe(arrow.projectile, arrow.impact, effect);

		Tarsivel::OnProjectileImpact(fault == Fault::kNullProjectile ? nullptr : arrow.projectile,
			fault == Fault::kNullTarget ? nullptr : struck, fault == Fault::kNullImpact ? nullptr : arrow.impact);

		const auto after = hit::Observe(arrow.projectile, arrow.impact, effect);
		if (fault == Fault::kNone)
			EXPECT_NE(after, before) << "the control case must change something";
		else
			EXPECT_EQ(after, before) << GetParam().what;
		// Checked for the control case too: the count must balance on the early exits and on the
		// full path.
		EXPECT_EQ(Game().RefCount(shooter), refsBefore) << "the shooter's reference is released";
	}

	INSTANTIATE_TEST_SUITE_P(Tests, Entry,
		testing::Values(EntryCase{ "control: an arrow in a living NPC", Fault::kNone },
			EntryCase{ "no projectile", Fault::kNullProjectile }, EntryCase{ "no target", Fault::kNullTarget },
			EntryCase{ "no impact record", Fault::kNullImpact }, EntryCase{ "a dead target", Fault::kDeadTarget },
			EntryCase{ "a missile, not an arrow", Fault::kMissile },
			EntryCase{ "a reference that is no actor", Fault::kNotAnActor },
			EntryCase{ "flag 0x20000", Fault::kIgnoredFlag },
			EntryCase{ "not a valid target for the shooter", Fault::kNotAValidTarget },
			EntryCase{ "no node within 1000 units", Fault::kNoNodeNear }, EntryCase{ "a target without 3D", Fault::kNo3D }));

	// ---- the rule loop ----

	struct LoopCase
	{
		const char* what;
		// A function, so the rules are built when the test runs and not when the cases are
		// registered, which is before a fixture has booted a game.
		std::function<std::vector<Settings::LocationRule>()> rules;
		// 0 or 1: one impact queues a single entry however many rules apply.
		std::size_t queued;
		// The product of the applied rules, 1 when none applies. A product of 0 is a result like
		// any other: 0 x 4 stays 0 and is still queued.
		float multiplier;
	};
	void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.what; }

	class Loop : public ImpactHandler, public testing::WithParamInterface<LoopCase>
	{
	};

	// The head node is "NPC Head [Head]" and a pattern must match all of it, so "Head" alone is
	// skipped. With Continue, 2 and 1.5 give 3 and the damage goes from 10 to 30.
	TEST_P(Loop, MultipliesTheAppliedRules)
	{
		const auto& c = GetParam();
		SetRules(c.rules());
		auto arrow = Fire(ShotAt(sim::Bone::kHead));

		const auto pending = Hooks::PendingHitsSnapshot();
		// Ends the test on a wrong count, so front() below is not called on an empty list.
		ASSERT_EQ(pending.size(), c.queued) << c.what;
		EXPECT_FLOAT_EQ(Hooks::CapturedHitDamage, 10.0F * c.multiplier) << c.what;
		if (pending.empty())
			return;
		const auto& entry = pending.front();
		EXPECT_FLOAT_EQ(entry.multiplier, c.multiplier) << c.what;
		EXPECT_EQ(entry.shooter, shooter);
		EXPECT_EQ(entry.target, target);
		EXPECT_EQ(entry.position, arrow.impact->desiredTargetLoc);
		// None of these rules names an impact form, so the entry carries none.
		EXPECT_EQ(entry.impact, nullptr);
		// The entry lives for a tenth of a second, counted in clock ticks. The clock does not move
		// between the impact and this line.
		EXPECT_EQ(entry.expiry, Game().Clock() + Game().ClockFrequency() / 10);
	}

	INSTANTIATE_TEST_SUITE_P(Rules, Loop,
		testing::Values(
			LoopCase{ "no rules", [] { return std::vector<Settings::LocationRule>{}; }, 0, 1.0F },
			LoopCase{ "one rule", [] { return std::vector{ Rule("NPC Head \\[Head\\]", 2.0F) }; }, 1, 2.0F },
			LoopCase{ "Continue: both apply",
				[] { return std::vector{ Rule("NPC Head.*", 2.0F, true), Rule(".*", 1.5F) }; }, 1, 3.0F },
			LoopCase{ "no Continue: the second is not looked at",
				[] { return std::vector{ Rule("NPC Head.*", 2.0F), Rule(".*", 1.5F) }; }, 1, 2.0F },
			LoopCase{ "Continue through three, the last stops",
				[] { return std::vector{ Rule(".*", 2.0F, true), Rule(".*", 3.0F), Rule(".*", 5.0F) }; }, 1, 6.0F },
			LoopCase{ "a skipped rule never ends the loop",
				[] { return std::vector{ Rule("Head", 7.0F), Rule(".*", 2.0F) }; }, 1, 2.0F },
			LoopCase{ "a rule without Regexp never applies",
				[] {
					auto rule = Rule(".*", 7.0F);
					// An empty pattern matches nothing, rather than everything. The second rule
					// wants a foot, so nothing is queued for the head.
					rule.Regexp = {};
					return std::vector{ rule, Rule("NPC Foot.*", 3.0F) };
				},
				0, 1.0F },
			LoopCase{ "a pattern the backtracker answers", [] { return std::vector{ Rule("(?=NPC).*Head.*", 2.0F) }; }, 1, 2.0F },
			LoopCase{ "a pattern whose length cannot match", [] { return std::vector{ Rule("NPC Head.{9}", 2.0F) }; }, 0, 1.0F },
			LoopCase{ "multiplier 0",
				[] { return std::vector{ Rule(".*", 0.0F, true), Rule(".*", 4.0F) }; }, 1, 0.0F },
			LoopCase{ "a target condition that fails",
				[] {
					// Were the failed condition ignored, the product would be 7 x 2 = 14. A failed
					// rule is skipped and the next one is still tried.
					auto rule = Rule(".*", 7.0F, true);
					rule.target.Sex = 1;  // the target is male
					return std::vector{ rule, Rule(".*", 2.0F) };
				},
				1, 2.0F },
			LoopCase{ "a shooter condition that holds",
				[] {
					auto rule = Rule(".*", 7.0F);
					rule.shooter.Sex = 0;
					return std::vector{ rule };
				},
				1, 7.0F }));

	// Finite multipliers whose product passes the largest float: the queued multiplier and the
	// damage later rules see are held there, never infinite.
	TEST_F(ImpactHandler, AProductPastTheLargestFloatIsHeldThere)
	{
		constexpr float kLargest = std::numeric_limits<float>::max();
		// 1e30 x 1e30 is 1e60, far above the largest float of about 3.4e38. The last factor of 0.5
		// shows that the limit is applied at each step: holding only the final product would give
		// the largest float, not half of it.
		SetRules({ Rule(".*", 1e30F, true), Rule(".*", 1e30F, true), Rule(".*", 0.5F) });
		Fire(ShotAt(sim::Bone::kHead));
		const auto pending = Hooks::PendingHitsSnapshot();
		ASSERT_EQ(pending.size(), 1u);
		// Exact comparison is right here, because halving this value loses no bits.
		EXPECT_EQ(pending.front().multiplier, kLargest * 0.5F);
		EXPECT_EQ(Hooks::CapturedHitDamage, kLargest * 0.5F);
	}

	TEST_F(ImpactHandler, TheRulesSeeTheSearchedNodeWhenNoneIsReported)
	{
		SetRules({ Rule("NPC L Calf \\[LClf\\]", 2.0F) });
		auto shot = ShotAt(sim::Bone::kLCalf);
		// With no reported node, the calf rule can match only if the search from the impact point
		// finds the calf.
		shot.impacts.front().node = nullptr;
		Fire(shot);
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u);
	}

	// ---- chances ----

	TEST_F(ImpactHandler, ChanceZeroStillPassesADrawOfZero)
	{
		auto rule = Rule(".*", 2.0F);
		// Draws run from 0 to 99 and a rule passes when the draw is not above its chance, so
		// chance 0 still lets one value through.
		rule.SuccessChance = 0;
		SetRules({ rule });

		// One rule takes one draw. Nothing between the seeding and the handler may call rand(), or
		// the draws would shift.
		SeedFor([](const auto& d) { return d[0] == 1; }, 1);
		Fire(ShotAt(sim::Bone::kHead));
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty()) << "draw 1 > chance 0";

		// The failed shot queued nothing, so the one entry expected below comes from this shot.
		SeedFor([](const auto& d) { return d[0] == 0; }, 1);
		Fire(ShotAt(sim::Bone::kHead));
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u) << "draw 0 <= chance 0";
	}

	// The second rule's chance is computed from the damage the first already multiplied:
	// 10 x 4 = 40 of 100 health at f = 0.25 uncapped gives 50 x 1.6 = 80, where the raw
	// damage would give 20. A second draw between the two decides.
	TEST_F(ImpactHandler, LaterChancesSeeTheMultipliedDamage)
	{
		auto second = Rule(".*", 1.5F);
		second.SuccessChance = 50;
		second.SuccessHPFactor = 0.25F;
		// With the cap on, the factor of 1.6 would be held at 1 and the chance would stay at 50.
		second.SuccessHPFactorCap = false;
		SetRules({ Rule(".*", 4.0F, true), second });

		// The first rule takes d[0], which may be anything, and the second takes d[1]. Only a
		// chance computed from the multiplied damage accepts the whole range from 21 to 80.
		SeedFor([](const auto& d) { return d[1] > 20 && d[1] <= 80; }, 2);
		Fire(ShotAt(sim::Bone::kHead));
		const auto pending = Hooks::PendingHitsSnapshot();
		ASSERT_EQ(pending.size(), 1u);
		// 4 x 1.5 = 6, and 10 damage becomes 60.
		EXPECT_FLOAT_EQ(pending.front().multiplier, 6.0F);
		EXPECT_FLOAT_EQ(Hooks::CapturedHitDamage, 60.0F);
	}

	TEST_F(ImpactHandler, TheHealthFactorReadsTheTargetsBaseHealth)
	{
		auto rule = Rule(".*", 2.0F);
		rule.SuccessChance = 50;
		rule.SuccessHPFactor = 0.25F;  // 10 of 100 health: 50 x 0.4 = 20
		SetRules({ rule });

		// 21 is the lowest draw that fails against a chance of 20.
		SeedFor([](const auto& d) { return d[0] == 21; }, 1);
		Fire(ShotAt(sim::Bone::kHead));
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());

		// The failed rule left the damage at 10, so the hit is now 10 / 40 = 0.25 of the health,
		// which equals the factor.
		sim::SetBaseActorValue(target, RE::ActorValue::kHealth, 40.0F);  // now 50 x 1.0
		// The draw equals the chance, so this also checks that the limit itself passes.
		SeedFor([](const auto& d) { return d[0] == 50; }, 1);
		Fire(ShotAt(sim::Bone::kHead));
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u);
	}

	// ---- no shooter actor ----

	struct NoShooterCase
	{
		const char* what;
		bool objectShooter;  // a reference that is not an actor, else no shooter at all
	};
	void PrintTo(const NoShooterCase& c, std::ostream* out) { *out << c.what; }

	class NoShooter : public ImpactHandler, public testing::WithParamInterface<NoShooterCase>
	{
	};

	// Damage, impact and bounce do not need a shooter, but the queued entry and the amplification
	// do.
	TEST_P(NoShooter, RulesApplyButNothingIsQueued)
	{
		auto rule = Rule(".*", 2.0F);
		rule.Deflect = true;
		rule.ImpactData = "ArrowSparksImpact";
		// -1 sets no condition on the shooter's sex, so the rule can apply with no actor to test.
		rule.shooter.Sex = -1;
		SetRules({ rule });
		auto* fire = sim::MakeMagicEffect({ .editorID = "FireDamage", .flags = RE::EffectSetting::kPowerAffectsMagnitude });
		// The effect has no caster either, so a plain comparison of the two null pointers would
		// wrongly take it for the shooter's own.
		auto* effect = sim::AddActiveEffect(target, { .baseEffect = fire, .caster = nullptr, .magnitude = 10.0F });

		auto shot = ShotAt(sim::Bone::kHead);
		shot.shooter = GetParam().objectShooter ? sim::PlaceObject(RE::AsBoundObject(sim::MakeArmor({ .editorID = "Trap" })), { 0, 0, 0 }) : nullptr;
		auto arrow = Fire(shot);

		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());
		// The damage is scaled even though no entry is queued: 10 x 2 = 20.
		EXPECT_FLOAT_EQ(Hooks::CapturedHitDamage, 20.0F);
		EXPECT_EQ(Hooks::ImpactOverride, impactForm);
		EXPECT_EQ(arrow.projectile->AsMissile()->impactResult(), ImpactResult::kBounce);
		EXPECT_FLOAT_EQ(effect->magnitude, 10.0F) << "no shooter: nothing is amplified";
	}

	INSTANTIATE_TEST_SUITE_P(Shooters, NoShooter,
		testing::Values(NoShooterCase{ "no shooter", false }, NoShooterCase{ "a trap", true }));

	TEST_F(ImpactHandler, AShooterConditionFailsWithoutAShooterActor)
	{
		auto rule = Rule(".*", 2.0F);
		// Any real requirement on the shooter fails when there is no actor to meet it, so the
		// damage stays at 10.
		rule.shooter.Sex = 0;
		SetRules({ rule });
		auto shot = ShotAt(sim::Bone::kHead);
		shot.shooter = nullptr;
		Fire(shot);
		EXPECT_FLOAT_EQ(Hooks::CapturedHitDamage, 10.0F);
	}

	// ---- impact replacement ----

	struct ImpactCase
	{
		const char* what;
		std::vector<const char*> impactData;  // per rule, all with Continue
		bool presetOverride;                  // an override is in force before the call
		const char* expected;                 // editor ID of the resulting override; null: none
		// Differs from `expected` when this impact's rules found nothing: an earlier override
		// stays in force, but the new entry does not take it over.
		const char* expectedPending;
	};
	void PrintTo(const ImpactCase& c, std::ostream* out) { *out << c.what; }

	class ImpactReplacement : public ImpactHandler, public testing::WithParamInterface<ImpactCase>
	{
	};

	TEST_P(ImpactReplacement, FollowsTheLastRuleThatFoundAForm)
	{
		const auto& c = GetParam();
		// Both forms are made before SetRules, so a name counts as not found only when the case
		// means it to.
		auto* other = sim::MakeImpact("OtherImpact");
		(void)sim::MakeSound("ArrowHitSound");
		std::vector<Settings::LocationRule> rules;
		for (const auto* id : c.impactData) {
			// Continue is needed for the later IDs to be reached. The multiplier of 1 changes no
			// damage, yet the rule still applies and queues an entry.
			auto rule = Rule(".*", 1.0F, true);
			rule.ImpactData = id;
			rules.push_back(rule);
		}
		SetRules(rules);
		// Stands for an override left by an earlier impact, so it is set before the shot.
		Hooks::ImpactOverride = c.presetOverride ? other : nullptr;

		Fire(ShotAt(sim::Bone::kHead));

		// A null ID gives null, and so does a form of another type, because As yields null when
		// the type does not fit.
		auto form = [](const char* id) -> RE::BGSImpactData* {
			auto* found = id ? Tarsivel::LookupFormByEditorID(id) : nullptr;
			return found ? found->As<RE::BGSImpactData>() : nullptr;
		};
		EXPECT_EQ(Hooks::ImpactOverride, form(c.expected)) << c.what;
		const auto pending = Hooks::PendingHitsSnapshot();
		ASSERT_EQ(pending.size(), 1u);
		EXPECT_EQ(pending.front().impact, form(c.expectedPending)) << c.what;
	}

	INSTANTIATE_TEST_SUITE_P(Forms, ImpactReplacement,
		testing::Values(ImpactCase{ "an impact form", { "ArrowSparksImpact" }, false, "ArrowSparksImpact", "ArrowSparksImpact" },
			ImpactCase{ "a later form of another type clears it", { "ArrowSparksImpact", "ArrowHitSound" }, false, nullptr, nullptr },
			ImpactCase{ "an editor ID that finds nothing keeps it", { "ArrowSparksImpact", "NoSuchForm" }, false, "ArrowSparksImpact", "ArrowSparksImpact" },
			ImpactCase{ "nothing found leaves an earlier override alone", { "NoSuchForm" }, true, "OtherImpact", nullptr },
			ImpactCase{ "another type clears an earlier override", { "ArrowHitSound" }, true, nullptr, nullptr },
			ImpactCase{ "the last impact form wins", { "OtherImpact", "ArrowSparksImpact" }, false, "ArrowSparksImpact", "ArrowSparksImpact" }));

	// The forms a rule names are looked up once, at data load, "not found" included: a form that
	// appears later is not seen until the rules are prepared again, and then it is.
	TEST_F(ImpactHandler, TheRulesFormsAreLookedUpOnceAtDataLoad)
	{
		auto rule = Rule(".*", 2.0F);
		// Neither this form nor the spell exists while SetRules runs, so both names are resolved
		// to nothing.
		rule.ImpactData = "LateImpact";
		rule.effects.push_back({ "LateSpell", 100, nullptr });
		SetRules({ rule });

		auto* impact = sim::MakeImpact("LateImpact");
		auto* spell = sim::MakeMagicItem({ .type = RE::FormType::Spell, .editorID = "LateSpell", .name = "Late" });
		Fire(ShotAt(sim::Bone::kHead));
		EXPECT_EQ(Hooks::ImpactOverride, nullptr) << "not found at data load stays not found";
		EXPECT_TRUE(sim::Casts().empty());

		// Removes the first shot's entry before the second attempt.
		Hooks::ResetPendingHits();
		Tarsivel::PrepareRules();
		// The first shot applied its multiplier and doubled the damage, so it is put back to 10.
		Hooks::CapturedHitDamage = 10.0F;
		Fire(ShotAt(sim::Bone::kHead));
		EXPECT_EQ(Hooks::ImpactOverride, impact);
		ASSERT_EQ(sim::Casts().size(), 1u);
		EXPECT_EQ(sim::Casts()[0].spell, spell);
	}

	// Rules replaced without being prepared apply nowhere, rather than through heads of the
	// patterns they replaced.
	TEST_F(ImpactHandler, RulesReplacedSinceTheyWerePreparedDoNotApply)
	{
		SetRules({ Rule(".*", 2.0F) });
		ASSERT_EQ(Tarsivel::RuleHeads().size(), 1u);
		// Assigned directly, without SetRules, so the prepared heads still belong to the single
		// old rule.
		Settings::LocationRules = { Rule(".*", 3.0F), Rule(".*", 5.0F) };
		// The heads read as empty while they do not belong to the current rules, so the loop has
		// nothing to walk through.
		EXPECT_TRUE(Tarsivel::RuleHeads().empty());
		Fire(ShotAt(sim::Bone::kHead));
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());
	}

	// ---- deflection ----

	struct DeflectCase
	{
		bool deflect;
		ImpactResult before;
		ImpactResult after;
	};

	class Deflection : public ImpactHandler, public testing::WithParamInterface<DeflectCase>
	{
	};

	// Calls Strike and the handler separately, because the projectile's result has to be set
	// between the two.
	TEST_P(Deflection, OnlyAStuckArrowBouncesOff)
	{
		const auto& c = GetParam();
		auto rule = Rule(".*");
		rule.Deflect = c.deflect;
		SetRules({ rule });
		auto shot = ShotAt(sim::Bone::kHead);
		shot.impactResult = c.before;
		// The result is kept on the projectile and on the impact record. Both start equal, and
		// both are checked afterwards, because a bounce must be written to each.
		shot.impacts.front().result = c.before;
		auto arrow = Strike(shot);
		arrow.projectile->AsMissile()->impactResult() = c.before;  // as the game left it when the impact came in
		Tarsivel::OnProjectileImpact(arrow.projectile, target->AsReference(), arrow.impact);
		EXPECT_EQ(arrow.projectile->AsMissile()->impactResult(), c.after);
		EXPECT_EQ(arrow.impact->impactResult, c.after);
	}

	INSTANTIATE_TEST_SUITE_P(Results, Deflection,
		testing::Values(DeflectCase{ true, ImpactResult::kStick, ImpactResult::kBounce },
			DeflectCase{ true, ImpactResult::kImpale, ImpactResult::kImpale },
			DeflectCase{ true, ImpactResult::kBounce, ImpactResult::kBounce },
			DeflectCase{ false, ImpactResult::kStick, ImpactResult::kStick }));

	// ---- perk conditions ----

	TEST_F(ImpactHandler, APerkConditionMustHoldForTheShooter)
	{
		// GetIsID holds for an actor whose base form is the given one, so each of these conditions
		// is true for just one of the two NPCs.
		const auto isShooter = sim::MakeConditions({ { .function = sim::Condition::kGetIsID, .param1 = shooter->GetBaseObject() } });
		const auto isTarget = sim::MakeConditions({ { .function = sim::Condition::kGetIsID, .param1 = target->GetBaseObject() } });

		auto blocked = Rule(".*", 5.0F, true);
		// The rule keeps only the address, so the conditions must outlive the shot. Tested on the
		// target instead of the shooter, this rule would pass and the other would fail, giving 5
		// and not 2.
		blocked.perkCondition = &isTarget;
		auto passes = Rule(".*", 2.0F);
		passes.perkCondition = &isShooter;
		SetRules({ blocked, passes });

		Fire(ShotAt(sim::Bone::kHead));
		const auto pending = Hooks::PendingHitsSnapshot();
		ASSERT_EQ(pending.size(), 1u);
		EXPECT_FLOAT_EQ(pending.front().multiplier, 2.0F);
	}

	// ---- amplification through the handler ----

	TEST_F(ImpactHandler, EachAppliedRuleAmplifiesTheShootersFreshMagic)
	{
		auto* fire = sim::MakeMagicEffect({ .editorID = "FireDamage", .flags = RE::EffectSetting::kPowerAffectsMagnitude });
		auto* effect = sim::AddActiveEffect(target, { .baseEffect = fire, .caster = shooter, .magnitude = 10.0F });
		SetRules({ Rule(".*", 2.0F, true), Rule(".*", 1.5F) });

		// The option is tried off first, which leaves the magnitude at 10 for the second shot.
		Settings::Options.AmplifyEnchantment = false;
		Fire(ShotAt(sim::Bone::kHead));
		EXPECT_FLOAT_EQ(effect->magnitude, 10.0F);

		Settings::Options.AmplifyEnchantment = true;
		Fire(ShotAt(sim::Bone::kHead));
		// Both applied rules count: 10 x 2 x 1.5 = 30.
		EXPECT_FLOAT_EQ(effect->magnitude, 30.0F);
	}

	// ---- two arrows ----

	TEST_F(ImpactHandler, EachImpactQueuesItsOwnEntryInOrder)
	{
		// The first rule has no Continue, so the head gets 2 alone, while the foot skips it and
		// gets 3.
		SetRules({ Rule("NPC Head.*", 2.0F), Rule(".*", 3.0F) });
		Fire(ShotAt(sim::Bone::kHead));
		// The step of 10 ticks shows up as the difference between the two expiry times, so each
		// entry must read the clock at its own impact.
		Game().AdvanceClock(10);
		Fire(ShotAt(sim::Bone::kLFoot));
		const auto pending = Hooks::PendingHitsSnapshot();
		ASSERT_EQ(pending.size(), 2u);
		EXPECT_FLOAT_EQ(pending[0].multiplier, 2.0F);
		EXPECT_FLOAT_EQ(pending[1].multiplier, 3.0F);
		EXPECT_EQ(pending[1].expiry - pending[0].expiry, 10);
	}
}

namespace
{
	// The debugger sees the hit node, then each applied rule with its multiplier and section
	// name, then the entry queued for the game's hit.
	TEST_F(ImpactHandler, TheDebuggerSeesTheNodeAndTheAppliedRules)
	{
		auto head = Rule("NPC Head.*", 2.0F, true);
		head.name = "Location10";
		// Does not match the head, and a skipped rule must leave no line.
		auto skipped = Rule("NPC Foot.*", 3.0F, true);
		skipped.name = "Location20";
		auto last = Rule(".*", 1.5F);
		last.name = "Location30";
		SetRules({ head, skipped, last });
		Fire(ShotAt(sim::Bone::kHead));
		// Comparing the whole list checks order and number as well as text. The last line carries
		// the product, 2 x 1.5 = 3.
		EXPECT_EQ(hit::DebugLines(),
			(std::vector<std::string>{ "Tarsivel: node NPC Head [Head]\n", "Tarsivel: rule x2 Location10\n",
				"Tarsivel: rule x1.5 Location30\n", "Tarsivel: pending 0 queued x3\n" }));
	}

	TEST_F(ImpactHandler, ADebuggerLineIsCutAt255Characters)
	{
		auto rule = Rule(".*");
		// 300 characters are more than a line can hold, whatever the prefix.
		rule.name = std::string(300, 'L');
		SetRules({ rule });
		Fire(ShotAt(sim::Bone::kHead));
		ASSERT_EQ(hit::DebugLines().size(), 3u);
		// The prefix "Tarsivel: rule x1 " takes 18 characters, which leaves 237 for the name. The
		// cut also drops the closing newline.
		EXPECT_EQ(hit::DebugLines()[1], "Tarsivel: rule x1 " + std::string(255 - 18, 'L'));
	}

	// Whether anything listens is asked once, at load: with no debugger then, an impact that
	// applies rules and queues its hit calls the debugger output not once, and a debugger that
	// comes later sees nothing either; one attached at load sees every line, also when it left.
	TEST_F(ImpactHandler, TheLinesAreWrittenOnlyWhenADebuggerWasAttachedAtLoad)
	{
		const struct
		{
			bool atLoad;
			bool atImpact;
			// Three lines for one applied rule: the node, the rule and the queued entry.
			std::size_t lines;
		} cases[] = { { true, true, 3 }, { true, false, 3 }, { false, false, 0 }, { false, true, 0 } };
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::Message() << "attached at load " << c.atLoad << ", at the impact " << c.atImpact);
			// The order matters: the first answer is in place when the decision is taken, and the
			// second replaces it only afterwards, so the two moments can differ.
			hit::DebuggerAttached() = c.atLoad;
			Tarsivel::DecideTracing();
			hit::DebuggerAttached() = c.atImpact;
			hit::DebugLines().clear();
			// Each pass starts with an empty queue, so the count of 1 below shows that this pass's
			// rule applied with or without tracing.
			Hooks::ResetPendingHits();
			SetRules({ Rule("NPC Head.*", 2.0F) });
			Fire(ShotAt(sim::Bone::kHead));
			EXPECT_EQ(hit::DebugLines().size(), c.lines) << ::testing::PrintToString(hit::DebugLines());
			EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u) << "the rule applied all the same";
		}
	}
}
