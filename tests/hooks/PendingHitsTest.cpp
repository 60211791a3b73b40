// The pending-hit hand-over: which entry a hit consumes, what the game's call sees, the purge,
// the mutex held across the call, and the ring that grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "Doubles.h"
#include "HeldProduct.h"
#include "PendingHits.h"
#include "support/Allocations.h"

namespace
{
	using Hooks::PendingHit;

	RE::Actor Archer;
	RE::Actor Hunter;
	RE::Actor Deer;
	RE::Actor Wolf;
	RE::BGSImpactData Blood;
	RE::BGSImpactData Sparks;
	RE::BGSImpactData Preset;

	// All three coordinates are exact in a float, so a test position that differs on one axis
	// differs because the test says so, not through rounding.
	constexpr RE::NiPoint3 kPoint{ 10.0F, -20.5F, 300.25F };
	constexpr std::int64_t kNow = 1'000;
	// The default expiry lies ahead of the starting counter, so a purge at kNow leaves default
	// entries alone.
	constexpr std::int64_t kLater = kNow + 100;

	// What the game's hit-data function saw while it ran.
	struct GameView
	{
		int calls{ 0 };
		void* context{ nullptr };
		float damage{ 0.0F };
		// The override as it stood during the call. It has to be captured here, because it is null
		// again once the hit has been processed.
		RE::BGSImpactData* impact{ nullptr };
	};
	GameView Seen;
	// A plain function pointer, so only a lambda without captures fits. A test that needs state
	// inside the call has to keep it in statics or globals.
	void (*DuringGameCall)() = nullptr;

	std::uintptr_t GAME_ABI GameHitData(void* context, RE::HitData* hit)
	{
		++Seen.calls;
		Seen.context = context;
		// Read inside the call, this shows that the multiplier was applied before the game saw the
		// hit, not after it returned.
		Seen.damage = hit->totalDamage;
		Seen.impact = Hooks::ImpactOverride;
		if (DuringGameCall)
			DuringGameCall();
		// A value derived from the context, so a test can tell that the game's own result is
		// handed back to the hook's caller.
		return reinterpret_cast<std::uintptr_t>(context) + 1;
	}

	// With the default multiplier of 1.5, the default hit of 40 becomes 60.
	PendingHit Entry(RE::Actor* shooter, RE::Actor* target, RE::NiPoint3 position, float multiplier = 1.5F,
		RE::BGSImpactData* impact = &Blood, std::int64_t expiry = kLater)
	{
		return { shooter, target, position, multiplier, impact, expiry };
	}

	class PendingHits : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The queue is global and outlives a test, so entries left by an earlier one would
			// otherwise be matched or counted here.
			Hooks::ResetPendingHits();
			test::SetCounter(kNow);
			Seen = {};
			DuringGameCall = nullptr;
		}

		// One hit processed the way the hook does once its references are resolved.
		std::uintptr_t Hit(RE::Actor* aggressor, RE::Actor* target, RE::NiPoint3 position, float damage = 40.0F)
		{
			RE::HitData hit{};
			hit.hitPosition = position;
			hit.totalDamage = damage;
			const auto result = Hooks::ProcessHit(RE::AsReference(aggressor), RE::AsReference(target), &GameHitData, &_context, &hit);
			// Taken from the same hit object after the call, so a change made or undone once the
			// game had returned would show up against Seen.damage.
			_damageAfter = hit.totalDamage;
			return result;
		}

		int _context{ 0 };
		float _damageAfter{ 0.0F };
	};

	// Tests give each entry its own multiplier as a tag, so this list tells which entries remain
	// and in what order, oldest first.
	std::vector<float> Multipliers()
	{
		std::vector<float> out;
		for (const auto& e : Hooks::PendingHitsSnapshot())
			out.push_back(e.multiplier);
		return out;
	}

	struct MatchCase
	{
		const char* name;
		RE::Actor* aggressor;
		RE::Actor* target;
		RE::NiPoint3 entryPosition;
		RE::NiPoint3 hitPosition;
		// Selects every expectation of a case: a consumed entry gives 40 x 1.5 = 60, its own
		// impact and an empty queue; otherwise damage, preset override and entry all stay as they
		// were for the call.
		bool consumed;
	};

	class Match : public PendingHits, public ::testing::WithParamInterface<MatchCase>
	{};

	TEST_P(Match, ConsumesOnlyTheSameShooterTargetAndExactPosition)
	{
		const auto& c = GetParam();
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, c.entryPosition));
		Hooks::ImpactOverride = &Preset;  // as left by the impact handler

		EXPECT_EQ(Hit(c.aggressor, c.target, c.hitPosition), reinterpret_cast<std::uintptr_t>(&_context) + 1);

		EXPECT_EQ(Seen.calls, 1);
		EXPECT_EQ(Seen.context, &_context);
		EXPECT_EQ(Seen.damage, c.consumed ? 60.0F : 40.0F);
		EXPECT_EQ(_damageAfter, Seen.damage);
		// Without a match the override already set must still reach the game, so Preset is
		// expected here and not null.
		EXPECT_EQ(Seen.impact, c.consumed ? &Blood : &Preset);
		// Cleared after the call whether or not an entry matched, so one hit's override can't leak
		// into the next.
		EXPECT_EQ(Hooks::ImpactOverride, nullptr);
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), c.consumed ? 0u : 1u);
	}

	// NaN is unequal even to itself. Together with the signed-zero case it pins the match to float
	// comparison: comparing bytes would accept the NaN pair and refuse 0.0 against -0.0.
	const float kNaN = std::numeric_limits<float>::quiet_NaN();

	INSTANTIATE_TEST_SUITE_P(PendingHits, Match,
		::testing::Values(
			MatchCase{ "same_hit", &Archer, &Deer, kPoint, kPoint, true },
			MatchCase{ "signed_zero_compares_equal", &Archer, &Deer, { 0.0F, 1.0F, 2.0F }, { -0.0F, 1.0F, 2.0F }, true },
			MatchCase{ "other_shooter", &Hunter, &Deer, kPoint, kPoint, false },
			MatchCase{ "other_target", &Archer, &Wolf, kPoint, kPoint, false },
			MatchCase{ "shooter_and_target_swapped", &Deer, &Archer, kPoint, kPoint, false },
			MatchCase{ "x_one_ulp_off", &Archer, &Deer, kPoint, { std::nextafter(kPoint.x, 11.0F), kPoint.y, kPoint.z }, false },
			MatchCase{ "y_off", &Archer, &Deer, kPoint, { kPoint.x, -20.0F, kPoint.z }, false },
			MatchCase{ "z_off", &Archer, &Deer, kPoint, { kPoint.x, kPoint.y, 300.0F }, false },
			MatchCase{ "nan_never_matches", &Archer, &Deer, { kNaN, 1.0F, 2.0F }, { kNaN, 1.0F, 2.0F }, false },
			MatchCase{ "empty_aggressor_handle", nullptr, &Deer, kPoint, kPoint, false }),
		[](const auto& p) { return std::string{ p.param.name }; });

	TEST_F(PendingHits, TwoArrowsAtOnePointAreConsumedOldestFirst)
	{
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 2.0F, &Blood));
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 3.0F, &Sparks));

		Hit(&Archer, &Deer, kPoint);
		EXPECT_EQ(Seen.damage, 80.0F);
		EXPECT_EQ(Seen.impact, &Blood);
		Hit(&Archer, &Deer, kPoint);
		EXPECT_EQ(Seen.damage, 120.0F);
		EXPECT_EQ(Seen.impact, &Sparks);
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());
	}

	TEST_F(PendingHits, ConsumingKeepsTheOthersInOrder)
	{
		// The second entry is the oldest match and leaves from the middle. The fourth matches as
		// well but has to wait for its own hit.
		Hooks::AppendPendingHit(Entry(&Archer, &Wolf, kPoint, 1.0F));
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 2.0F));
		Hooks::AppendPendingHit(Entry(&Hunter, &Deer, kPoint, 3.0F));
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 4.0F));

		Hit(&Archer, &Deer, kPoint);
		EXPECT_EQ(Multipliers(), (std::vector<float>{ 1.0F, 3.0F, 4.0F }));
	}

	TEST_F(PendingHits, AtMostOneEntryPerHit)
	{
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 2.0F));
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 2.0F));
		Hit(&Archer, &Deer, kPoint);
		// One entry gives 40 x 2 = 80; applying both would give 160.
		EXPECT_EQ(Seen.damage, 80.0F);
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u);
	}

	TEST_F(PendingHits, AnExpiredEntryIsStillConsumed)
	{
		// Matching has to come before the purge. In the other order this entry would be dropped
		// first and the damage would stay at 40.
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 2.0F, &Sparks, kNow - 500));
		Hit(&Archer, &Deer, kPoint);
		EXPECT_EQ(Seen.damage, 80.0F);
		EXPECT_EQ(Seen.impact, &Sparks);
	}

	TEST_F(PendingHits, AConsumedNullImpactClearsTheOverrideForTheCall)
	{
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 2.0F, nullptr));
		// A null impact in a consumed entry is a value to be set, not a request to leave the
		// override alone, so Preset must not be seen.
		Hooks::ImpactOverride = &Preset;
		Hit(&Archer, &Deer, kPoint);
		EXPECT_EQ(Seen.impact, nullptr);
	}

	TEST_F(PendingHits, DamageIsTheFloatProductWithTheMultiplier)
	{
		struct Case
		{
			float multiplier;
			float damage;
			float expected;
		};
		// Each hit consumes the entry just appended, so the cases don't affect one another. A
		// product such as -1e30 x 1e30 keeps its sign when it is held at the limit.
		for (const auto& c : { Case{ 0.0F, 40.0F, 0.0F }, Case{ 3.0F, 40.0F, 120.0F }, Case{ 0.1F, 3.0F, 0.1F * 3.0F },
				 Case{ 2.0F, -5.0F, -10.0F },
				 // Past the largest float: held there, never infinite.
				 Case{ 1e30F, 1e30F, std::numeric_limits<float>::max() }, Case{ -1e30F, 1e30F, -std::numeric_limits<float>::max() },
				 Case{ std::numeric_limits<float>::max(), 40.0F, std::numeric_limits<float>::max() } }) {
			Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, c.multiplier));
			Hit(&Archer, &Deer, kPoint, c.damage);
			EXPECT_EQ(_damageAfter, c.expected) << c.multiplier << " x " << c.damage;
		}
	}

	// Counts the lines it is given and keeps the first, on the stack: a sink that allocates nothing.
	class CountingSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex>
	{
	public:
		int lines{ 0 };
		char first[256]{};

	protected:
		void sink_it_(const spdlog::details::log_msg& message) override
		{
			// The payload is a view with no promised terminator, so its length is passed as the
			// precision. A longer message is cut to fit the buffer.
			if (lines++ == 0)
				std::snprintf(first, sizeof first, "%.*s", static_cast<int>(message.payload.size()), message.payload.data());
		}
		void flush_() override {}
	};

	// The hook holds an overflowing product and says so once, still without allocating.
	TEST_F(PendingHits, AHeldProductWarnsOnceAndAllocatesNothing)
	{
		auto sink = std::make_shared<CountingSink>();
		const auto previous = spdlog::default_logger();
		spdlog::set_default_logger(std::make_shared<spdlog::logger>("counting", sink));
		// The warning is given once per reset, and an earlier test with an overflowing product may
		// already have used it up.
		Tarsivel::ResetHeldProductWarning();
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 1e30F));
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 1e30F));
		Hit(&Hunter, &Deer, kPoint);  // the kit resolves the host's counter on its first read

		const auto before = support::AllocationCount();
		Hit(&Archer, &Deer, kPoint, 1e30F);
		// The second hit overwrites _damageAfter, so the first result is saved.
		const float first = _damageAfter;
		Hit(&Archer, &Deer, kPoint, 1e30F);
		const auto allocations = support::AllocationCount() - before;
		// Restored before the expectations, after the allocation count was taken, so neither the
		// logger swap nor a failure report is counted.
		spdlog::set_default_logger(previous);

		EXPECT_EQ(first, std::numeric_limits<float>::max());
		EXPECT_EQ(_damageAfter, std::numeric_limits<float>::max());
		EXPECT_EQ(sink->lines, 1);
		EXPECT_NE(std::string_view(sink->first).find("held at 3.4028235e+38"), std::string_view::npos) << sink->first;
		if (support::CountingAllocations()) {
			EXPECT_EQ(allocations, 0u);
		}
	}

	TEST_F(PendingHits, AMismatchedEntryWaitsForThePurgeAtItsExpiry)
	{
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 2.0F, &Blood, kNow + 50));
		const RE::NiPoint3 elsewhere{ 0.0F, 0.0F, 0.0F };

		Hit(&Archer, &Deer, elsewhere);
		EXPECT_EQ(Seen.damage, 40.0F);
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u);

		test::SetCounter(kNow + 49);
		// This shooter and target can't match the entry, so it can leave only through the purge,
		// which runs on hits that match nothing too.
		Hit(&Hunter, &Wolf, elsewhere);
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), 1u);

		test::SetCounter(kNow + 50);  // expiry <= now
		Hit(&Hunter, &Wolf, elsewhere);
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());
	}

	TEST_F(PendingHits, PurgeKeepsTheUnexpiredInOrder)
	{
		// The counter is compared unsigned: a negative expiry is one that wrapped and lies ahead.
		const std::int64_t expiries[] = { kNow + 1, kNow - 1, -1, kNow, kNow + 7, std::numeric_limits<std::int64_t>::min(), 0 };
		// Tags 0 to 6 follow the expiries. At 1000 the purge drops 999, 1000 and 0 (tags 1, 3 and
		// 6). Read unsigned, -1 and the minimum are huge values, so tags 2 and 5 stay.
		float tag = 0.0F;
		for (const auto expiry : expiries)
			Hooks::AppendPendingHit(Entry(&Archer, &Wolf, kPoint, tag++, &Blood, expiry));

		Hit(&Hunter, &Deer, kPoint);
		EXPECT_EQ(Multipliers(), (std::vector<float>{ 0.0F, 2.0F, 4.0F, 5.0F }));
	}

	TEST_F(PendingHits, TheQueueStaysLockedThroughTheGameCall)
	{
		// Static because the lambdas that use them can't capture.
		static std::atomic<bool> appended;
		static std::thread other;
		appended = false;
		DuringGameCall = [] {
			other = std::thread([] {
				Hooks::AppendPendingHit(Entry(&Hunter, &Wolf, kPoint, 9.0F));
				appended = true;
			});
			// Gives the other thread time to reach the lock. If it starts late the check merely
			// proves less; it can't fail for that reason.
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
			EXPECT_FALSE(appended.load()) << "another thread appended while the game handled the hit";
		};
		Hit(&Archer, &Deer, kPoint);
		// Joined only after the hit returns: inside the game call the thread would still be
		// waiting for the mutex, and the join would never end.
		other.join();
		EXPECT_TRUE(appended.load());
		EXPECT_EQ(Multipliers(), (std::vector<float>{ 9.0F }));
	}

	TEST_F(PendingHits, AnAppendFromInsideTheGameCallOnTheSameThreadDoesNotDeadlock)
	{
		// The calling thread already holds the queue's mutex here, so the append must be able to
		// enter it again.
		DuringGameCall = [] { Hooks::AppendPendingHit(Entry(&Hunter, &Wolf, kPoint, 7.0F)); };
		Hit(&Archer, &Deer, kPoint);
		EXPECT_EQ(Multipliers(), (std::vector<float>{ 7.0F }));
	}

	// Entries end only by a hit or by their expiry: a full ring grows, and the oldest entry keeps
	// its multiplier for its hit however many arrows struck after it.
	TEST_F(PendingHits, AFullRingGrowsAndKeepsEveryEntry)
	{
		const std::size_t arrows = 2 * Hooks::kPendingHitStartCapacity + 1;
		for (std::size_t i = 1; i <= arrows; ++i)
			Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, static_cast<float>(i)));
		const auto queue = Multipliers();
		// Fatal on purpose: the loop below indexes the queue by the expected count.
		ASSERT_EQ(queue.size(), arrows);
		for (std::size_t i = 0; i < arrows; ++i)
			ASSERT_EQ(queue[i], static_cast<float>(i + 1)) << i;
		Hit(&Archer, &Deer, kPoint, 10.0F);
		EXPECT_EQ(_damageAfter, 10.0F);  // the first arrow's x1
		Hit(&Archer, &Deer, kPoint, 10.0F);
		EXPECT_EQ(_damageAfter, 20.0F);
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), arrows - 2);
	}

	// The queue is a ring: its order, growth, consumption and purge must stay those of a plain
	// list in order of age, also once the ring has wrapped and grown. A list is the model here.
	TEST_F(PendingHits, TheRingKeepsTheOrderOfAPlainListThroughWrapsGrowthConsumptionAndPurges)
	{
		// The id doubles as the entry's multiplier. With a damage of 1.0, the damage after a hit
		// is the id of the entry it consumed.
		struct Model
		{
			float id;
			RE::Actor* target;
			RE::NiPoint3 position;
			std::int64_t expiry;
		};
		std::vector<Model> model;
		// A fixed seed replays the same steps on each run, so a reported step number can be
		// reproduced.
		std::mt19937 random(13);
		const RE::NiPoint3 points[] = { kPoint, { 1.0F, 2.0F, 3.0F }, { -4.0F, 0.0F, 9.5F } };
		RE::Actor* const targets[] = { &Deer, &Wolf };
		std::int64_t now = kNow;
		float next = 1.0F;
		std::size_t longest = 0;
		for (int step = 0; step < 6000; ++step) {
			const auto* point = &points[random() % 3];
			auto* victim = targets[random() % 2];
			// Mostly appends, in bursts that outgrow the ring; hits now and then, with the clock moving.
			const bool burst = (step / 1000) % 2 == 1;
			// In a burst about one step in 64 is a hit, otherwise one in 8. Bursts cover steps
			// 1000 to 1999, 3000 to 3999 and 5000 to 5999.
			if (random() % (burst ? 64 : 8) != 0) {
				const auto expiry = now + static_cast<std::int64_t>(random() % 1200);
				Hooks::AppendPendingHit(Entry(&Archer, victim, *point, next, &Blood, expiry));
				model.push_back({ next, victim, *point, expiry });
				next += 1.0F;
			} else {
				now += static_cast<std::int64_t>(random() % 30);
				test::SetCounter(now);
				Hit(&Archer, victim, *point, 1.0F);
				// The model is in order of age, so the first match is the oldest. It is removed
				// before the expired ones, the same order the hook must keep.
				const auto match = std::find_if(model.begin(), model.end(),
					[&](const Model& m) { return m.target == victim && m.position == *point; });
				EXPECT_EQ(_damageAfter, match == model.end() ? 1.0F : match->id) << "step " << step;
				if (match != model.end())
					model.erase(match);
				// A signed comparison is enough here, since the clock starts at 1000 and only
				// moves forward.
				std::erase_if(model, [&](const Model& m) { return m.expiry <= now; });
			}
			longest = std::max(longest, model.size());
			std::vector<float> expected;
			for (const auto& m : model)
				expected.push_back(m.id);
			ASSERT_EQ(Multipliers(), expected) << "step " << step;
		}
		// These two guard the test itself: they fail if changed odds or a larger start capacity
		// keep the ring from being exercised.
		EXPECT_GT(next, 3.0F * static_cast<float>(Hooks::kPendingHitStartCapacity)) << "the ring wrapped";
		EXPECT_GT(longest, 2 * Hooks::kPendingHitStartCapacity) << "the ring grew twice";
	}

	TEST_F(PendingHits, AHitAllocatesNothing)
	{
		if (!support::CountingAllocations())
			GTEST_SKIP() << "the sanitizer owns operator new";
		// Past the ring's first slots, so that the hits run over a ring that grew.
		for (std::size_t i = 0; i < Hooks::kPendingHitStartCapacity; ++i)
			Hooks::AppendPendingHit(Entry(&Archer, &Wolf, kPoint, 1.0F, &Blood, kNow + 1 + static_cast<std::int64_t>(i % 8)));
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint, 2.0F));
		Hit(&Hunter, &Deer, kPoint);  // the kit resolves the host's counter on its first read

		const auto before = support::AllocationCount();
		Hit(&Archer, &Deer, kPoint);                    // consumes
		Hit(&Archer, &Deer, kPoint);                    // matches nothing
		// Expiries run from kNow + 1 to kNow + 8, so at kNow + 5 the first five of each eight are
		// due.
		test::SetCounter(kNow + 5);
		Hit(&Archer, &Deer, { 0.0F, 0.0F, 0.0F });      // purges five in eight
		Hooks::AppendPendingHit(Entry(&Archer, &Deer, kPoint));
		EXPECT_EQ(support::AllocationCount(), before);
		// Three in eight of the first entries remain, plus the one just appended: a start capacity
		// of 64 would give 24 + 1 = 25.
		EXPECT_EQ(Hooks::PendingHitsSnapshot().size(), Hooks::kPendingHitStartCapacity * 3 / 8 + 1);
	}

	TEST_F(PendingHits, AnEntryWithoutAShooterIsNotQueued)
	{
		// The append itself refuses the entry, so a hit without an aggressor can never find one
		// without a shooter.
		Hooks::AppendPendingHit(Entry(nullptr, &Deer, kPoint));
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());
	}
}
