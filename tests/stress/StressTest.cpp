// Game threads at once over the patched game, with the real impact handler and a fixed rule
// set. Each worker has its own shooter and fires at targets all workers share; per round it
// strikes its arrows (damage function, projectile-impact function) and then has the game
// process their hits (hit-data function) in the other order, so entries of several threads
// wait in the queue together. Between rounds the game's clock moves on, so the entries of
// decoy arrows, whose hits land elsewhere, expire and must be purged.
//
// The game builds its projectiles and hit data in one place, not thread-safely, so every
// arrow is built before the patches go in (StrikeWith on the unpatched game); the workers run
// only the game's processing of them, which is what the game runs on its threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FloatingText.h"
#include "Hooks.h"
#include "PendingHits.h"
#include "REL/Relocation.h"
#include "SKSE/API.h"
#include "Settings.h"
#include "Tarsivel.h"
#include "WidgetWatch.h"
#include "sim/Feedback.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"
#include "sim/World.h"
#include "support/GameTest.h"

// The host's counter, which the kit finds among the program's symbols: the game's clock.
extern "C"
{
	__attribute__((visibility("default"))) int TarsivelWin32_QueryPerformanceCounter(long long* count)
	{
		*count = sim::Game::Booted() ? sim::Game::Get().Clock() : 0;
		return 1;
	}
	__attribute__((visibility("default"))) int TarsivelWin32_QueryPerformanceFrequency(long long* frequency)
	{
		*frequency = sim::Game::Booted() ? sim::Game::Get().ClockFrequency() : 1;
		return 1;
	}
}

namespace
{
	// The fixed rules. A neck hit meets two of them (Continue), a hand hit only the last; the
	// pelvis none. No multiplier is 1, so a hit scaled twice or not at all shows.
	constexpr const char* kRules =
		"[Version]\nMajor = 2\n"
		"[Settings]\nDebugNotification = false\nNPCHitNotification = true\nHitNotificationMode = 1\n"
		"[Location1]\nRegexp = NPC Head.*\nMultiplier = 3.0\nMessageFloating = Headshot\n"
		"[Location2]\nRegexp = NPC Neck.*\nMultiplier = 2.0\nContinue = true\nMessageFloating = Neck\n"
		"[Location3]\nRegexp = NPC Neck.*|NPC Spine.*\nMultiplier = 1.5\nMessageFloating = Torso\n"
		"[Location4]\nRegexp = .*Hand.*\nMultiplier = 0.5\n";

	struct Part
	{
		const char* node;
		float multiplier;                 // of the rules above
		std::vector<std::string> texts;   // the floating texts of one impact, in rule order
	};
	const Part kParts[] = {
		{ sim::Bone::kHead, 3.0F, { "Headshot" } },
		{ sim::Bone::kNeck, 3.0F, { "Neck", "Torso" } },
		{ sim::Bone::kSpine1, 1.5F, { "Torso" } },
		{ sim::Bone::kLHand, 0.5F, {} },
		{ sim::Bone::kPelvis, 1.0F, {} },
	};

	constexpr float kDamage = 8.0F;      // products with the multipliers are exact in float
	constexpr float kHealth = 1.0e6F;    // and so are the targets' sums
	constexpr int kWorkers = 4;
	constexpr int kTargets = 3;
	constexpr int kArrowsPerRound = 8;   // per worker; every fourth is a decoy
	constexpr int kRounds = 400;

	using DamageFunction = void(GAME_ABI*)(RE::HitData* hit);
	using ProjectileFunction = std::uintptr_t(GAME_ABI*)(RE::Projectile* projectile);
	using HitFunction = std::uintptr_t(GAME_ABI*)(void* context, RE::HitData* hit);

	struct Arrow
	{
		sim::Strike strike;
		const Part* part{ nullptr };
		int target{ 0 };
		bool decoy{ false };  // its hit lands away from its impact point: no entry matches

		[[nodiscard]] float Expected() const { return decoy ? kDamage : kDamage * part->multiplier; }
	};

	// What a worker saw that it should not have.
	struct Findings
	{
		std::size_t wrongDamage{ 0 };
		std::size_t outlivedExpiry{ 0 };
		std::string first;

		void Note(std::size_t& counter, std::string what)
		{
			if (counter++ == 0 && first.empty())
				first = std::move(what);
		}
	};

	class Stress : public support::GameTest
	{
	protected:
		[[nodiscard]] support::GameSetup Needs() const override
		{
			support::GameSetup setup;
			setup.ini = kRules;
			setup.clock = true;
			setup.floatingText = true;
			return setup;
		}

		void SetUp() override
		{
			GameTest::SetUp();
			ASSERT_EQ(Settings::LocationRules.size(), 4u);
			(void)sim::OpenMenu(sim::kWidgetMenu);
		}

		RE::Actor* Place(const std::string& name, RE::NiPoint3 position)
		{
			sim::ActorSpec desc;
			sim::NpcSpec base;
			base.editorID = name + "Base";
			base.name = name;
			desc.base = sim::MakeNpc(base);
			desc.name = name;
			desc.position = position;
			desc.health = kHealth;
			desc.skeleton = true;
			return sim::PlaceActor(desc);
		}

		// Every arrow of the run, [worker][round][k], built on the unpatched game. Each impact
		// point is its own, so an entry can only be claimed by the hit of its own arrow.
		void BuildArrows()
		{
			for (int t = 0; t < kTargets; ++t)
				_targets.push_back(Place("Target" + std::to_string(t), { 200.0F * static_cast<float>(t), 0.0F, 0.0F }));
			std::vector<RE::Actor*> shooters;
			for (int w = 0; w < kWorkers; ++w)
				shooters.push_back(Place("Archer" + std::to_string(w), { 100.0F * static_cast<float>(w), -1500.0F, 0.0F }));

			int serial = 0;
			_arrows.assign(kWorkers, std::vector<std::vector<Arrow>>(kRounds));
			for (int w = 0; w < kWorkers; ++w) {
				for (int r = 0; r < kRounds; ++r) {
					for (int k = 0; k < kArrowsPerRound; ++k, ++serial) {
						Arrow arrow;
						arrow.part = &kParts[static_cast<std::size_t>(serial) % std::size(kParts)];
						arrow.target = (w + r + k) % kTargets;
						arrow.decoy = k % 4 == 3;
						auto* target = _targets[static_cast<std::size_t>(arrow.target)];
						auto* node = sim::FindNode(target->Get3D(), arrow.part->node);
						RE::NiPoint3 point = node->world.translate;
						point.x += static_cast<float>(serial);  // integral, so exactly itself
						auto shot = sim::Shot::At(shooters[static_cast<std::size_t>(w)], target, point, node->AsNode());
						shot.damage = kDamage;
						if (arrow.decoy) {
							shot.hitPositionSet = true;
							shot.hitPosition = { point.x, point.y, point.z + 1.0F };
						}
						arrow.strike = Game().StrikeWith(shot);
						_arrows[static_cast<std::size_t>(w)][static_cast<std::size_t>(r)].push_back(arrow);
					}
				}
			}
		}

		std::vector<RE::Actor*> _targets;
		std::vector<std::vector<std::vector<Arrow>>> _arrows;
	};

	// The oldest entry still queued whose expiry has come by `now`, or none (-1).
	std::int64_t ExpiredEntry(std::int64_t now)
	{
		for (const auto& entry : Hooks::PendingHitsSnapshot())
			if (entry.expiry <= now)
				return entry.expiry;
		return -1;
	}

	TEST_F(Stress, WorkersFireAndProcessHitsAtOnce)
	{
		BuildArrows();
		ASSERT_TRUE(Hooks::Install(Runtime()));
		stress::WatchWidget();

		const auto damage = reinterpret_cast<DamageFunction>(Game().FunctionEntry(sim::Site::kDamage));
		const auto projectile = reinterpret_cast<ProjectileFunction>(Game().FunctionEntry(sim::Site::kProjectileImpact));
		const auto process = reinterpret_cast<HitFunction>(Game().FunctionEntry(sim::Site::kHitData));
		std::uint64_t context = 0;

		// Rounds end together; then the clock moves 40 ms, so a decoy's entry expires three
		// rounds after its impact, while an arrow's hit always comes in its own round.
		const std::int64_t roundTicks = Game().ClockFrequency() / 25;
		std::barrier rounds(kWorkers, [&]() noexcept { Game().AdvanceClock(roundTicks); });

		std::vector<Findings> findings(kWorkers);
		std::vector<std::thread> workers;
		for (int w = 0; w < kWorkers; ++w) {
			workers.emplace_back([&, w] {
				stress::SetWorkerTag(w + 1);
				auto& mine = findings[static_cast<std::size_t>(w)];
				for (auto& round : _arrows[static_cast<std::size_t>(w)]) {
					for (auto& arrow : round) {
						damage(arrow.strike.hit);
						projectile(arrow.strike.projectile);
					}
					for (auto it = round.rbegin(); it != round.rend(); ++it) {
						const auto now = Game().Clock();
						process(&context, it->strike.hit);
						if (it->strike.hit->totalDamage != it->Expected())
							mine.Note(mine.wrongDamage, std::string(it->part->node) + (it->decoy ? " (decoy)" : "") +
								": damage " + std::to_string(it->strike.hit->totalDamage) + ", expected " +
								std::to_string(it->Expected()));
						// Whatever had expired when this call began, the call has purged.
						if (const auto expiry = ExpiredEntry(now); expiry >= 0)
							mine.Note(mine.outlivedExpiry, "an entry expiring at " + std::to_string(expiry) +
								" was still queued after a hit-data call at " + std::to_string(now));
					}
					rounds.arrive_and_wait();
				}
			});
		}
		for (auto& worker : workers)
			worker.join();

		for (const auto& f : findings) {
			EXPECT_EQ(f.wrongDamage, 0u) << f.first;
			EXPECT_EQ(f.outlivedExpiry, 0u) << f.first;
		}

		// Every hit's damage reached its target once: each target lost exactly its hits' sum.
		std::vector<float> taken(kTargets, 0.0F);
		std::map<std::vector<std::string>, std::size_t> expectedTexts;
		std::size_t decoys = 0;
		for (const auto& worker : _arrows)
			for (const auto& round : worker)
				for (const auto& arrow : round) {
					taken[static_cast<std::size_t>(arrow.target)] += arrow.Expected();
					if (!arrow.part->texts.empty())
						++expectedTexts[arrow.part->texts];
					decoys += arrow.decoy ? 1 : 0;
				}
		for (int t = 0; t < kTargets; ++t)
			EXPECT_EQ(sim::Health(_targets[static_cast<std::size_t>(t)]), kHealth - taken[static_cast<std::size_t>(t)])
				<< "target " << t;
		ASSERT_GT(decoys, 0u);

		// Only decoys' entries were left, and the next hit-data call after they expired took
		// them all: nothing was lost in the queue nor left behind.
		Game().AdvanceClock(Game().ClockFrequency());
		const auto& spare = _arrows.front().front().front();
		process(&context, spare.strike.hit);
		EXPECT_TRUE(Hooks::PendingHitsSnapshot().empty());

		// One invoke per impact with texts, each with exactly that impact's texts, and no call
		// into the movie while another impact's texts were on their way to it.
		std::map<std::vector<std::string>, std::size_t> seenTexts;
		for (const auto& call : sim::Invocations()) {
			ASSERT_EQ(call.path, "_root.widget.PopupText");
			ASSERT_FALSE(call.args.empty());
			std::vector<std::string> texts;
			for (const auto& item : call.args.front().items)
				texts.push_back(item.string);
			++seenTexts[texts];
		}
		EXPECT_EQ(seenTexts, expectedTexts);
		EXPECT_EQ(stress::WidgetInvokes(), sim::Invocations().size());
		EXPECT_EQ(stress::WidgetOverlaps(), 0u);
		EXPECT_EQ(Game().DamageSiteMismatch(), 0u) << sim::MismatchText(Game().DamageSiteMismatch());
	}

	// The watch itself: two threads that use the movie without a lock are seen.
	TEST_F(Stress, TheWidgetWatchSeesCallsThatOverlap)
	{
		stress::WatchWidget();
		auto menu = RE::UI::GetSingleton()->GetMenu(sim::kWidgetMenu);
		ASSERT_TRUE(menu);
		auto* movie = menu->uiMovie.get();
		ASSERT_NE(movie, nullptr);

		std::barrier step(2);
		const auto first = [&] {
			stress::SetWorkerTag(1);
			RE::GFxValue texts;
			RE::GFxMovie::CreateArray(movie, &texts);
			step.arrive_and_wait();  // the second thread comes in now
			step.arrive_and_wait();
			(void)RE::GFxMovie::Invoke(movie, "_root.widget.PopupText", nullptr, &texts, 1);
		};
		const auto second = [&] {
			stress::SetWorkerTag(2);
			step.arrive_and_wait();
			RE::GFxValue sizes;
			RE::GFxMovie::CreateArray(movie, &sizes);
			step.arrive_and_wait();
		};
		std::thread a(first);
		std::thread b(second);
		a.join();
		b.join();
		EXPECT_EQ(stress::WidgetOverlaps(), 1u);
		EXPECT_EQ(stress::WidgetInvokes(), 1u);
	}
}
