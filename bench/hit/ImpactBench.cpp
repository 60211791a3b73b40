// The impact handler per arrow: an NPC's arrow in an NPC's head, with the shipped INI
// on the humanoid skeleton, the node reported by the game or searched, and the player's arrow
// with its feedback (floating text, hit sound, debug notice, shot difficulty, experience).
// Each beside the literal std::regex_match baseline in the same run; the program's ratio
// table sets their medians side by side.

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Areas.h"
#include "FloatingText.h"
#include "HitNode.h"
#include "PendingHits.h"
#include "QuietFeedback.h"
#include "REL/Relocation.h"
#include "RegexBaseline.h"
#include "Settings.h"
#include "Tarsivel.h"
#include "sim/Feedback.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"
#include "sim/World.h"
#include <utility>

namespace
{
	struct Scene
	{
		RE::Actor* shooter{ nullptr };
		RE::Actor* target{ nullptr };
		sim::Strike reported;
		sim::Strike searched;
		sim::Strike player;  // the player's arrow, with the widget menu open
	};

	Scene& World()
	{
		static Scene scene;
		return scene;
	}

	std::string ReadText(const char* path)
	{
		std::ifstream in(path, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

	// The shipped settings, and the baseline's twins of their patterns. Read again before each
	// benchmark: other areas' benchmarks load settings of their own in between.
	void ShippedSettings()
	{
		Settings::Reset();
		Settings::ErrorSink sink;
		Settings::Parse(ReadText(TARSIVEL_SHIPPED_INI), sink);
		if (!sink.errors.empty() || Settings::LocationRules.empty()) {
			std::fprintf(stderr, "the shipped INI did not load\n");
			std::exit(1);
		}
		baseline::Prepare();
	}

	void SetUpWorld()
	{
		auto& game = sim::Game::Get();
		ShippedSettings();
		Tarsivel::PerformanceFrequency = game.ClockFrequency();
		Tarsivel::PrepareFloatingText(game.Version());
		(void)sim::OpenMenu(sim::kWidgetMenu);
		bench::QuietFeedback();

		auto& scene = World();
		auto* nord = sim::MakeRace("NordRace");
		auto* boots = sim::MakeArmor({ .editorID = "LeatherBoots", .keywords = { sim::MakeKeyword("ArmorBoots") } });
		scene.shooter = sim::PlaceActor({ .base = sim::MakeNpc("BanditArcher", nord),
			.position = { 0, -800, 0 }, .skeleton = true });
		scene.target = sim::PlaceActor({ .base = sim::MakeNpc("Bandit", nord),
			.position = { 0, 0, 0 }, .skeleton = true, .inventory = { { RE::AsBoundObject(boots), 1, sim::Worn::kWorn } } });
		auto* player = sim::SetUpPlayer({ .base = sim::MakeNpc("Prisoner", nord), .name = "Prisoner",
			.position = { 300, -1200, 0 }, .skeleton = true });

		auto* head = sim::FindNode(scene.target->Get3D(), sim::Bone::kHead)->AsNode();
		const auto& headAt = head->object.world.translate;
		auto shot = sim::Shot::At(scene.shooter, scene.target, headAt, head);
		shot.ammo = sim::MakeAmmo({ .editorID = "IronArrow" });
		scene.reported = game.StrikeWith(shot);
		shot.impacts.front().node = nullptr;
		scene.searched = game.StrikeWith(shot);

		auto playerShot = sim::Shot::At(player, scene.target, headAt, head);
		playerShot.ammo = shot.ammo;
		playerShot.weapon = sim::MakeWeapon({ .editorID = "HuntingBow", .attackDamage = 8 });
		playerShot.livingTime = 1.1F;
		scene.player = game.StrikeWith(playerShot);
	}

	// One impact as the game delivers it: a fresh captured damage, the arrow stuck.
	template <class Handler>
	void Impact(benchmark::State& state, const sim::Strike& strike, Handler handler)
	{
		auto& scene = World();
		auto* impact = strike.projectile->impacts().front();
		ShippedSettings();
		for (auto _ : state) {
			Hooks::CapturedHitDamage = 10.0F;
			strike.projectile->AsMissile()->impactResult() = RE::ImpactResult::kStick;
			impact->impactResult = RE::ImpactResult::kStick;
			handler(strike.projectile, scene.target->AsReference(), impact);
			Hooks::ResetPendingHits();
		}
		state.SetItemsProcessed(state.iterations());
	}

	void Tarsivel_ReportedNode(benchmark::State& state)
	{
		Impact(state, World().reported, Tarsivel::OnProjectileImpact);
	}
	void Baseline_ReportedNode(benchmark::State& state)
	{
		Impact(state, World().reported, [](auto* p, auto* t, auto* i) { benchmark::DoNotOptimize(baseline::OnProjectileImpact(p, t, i)); });
	}
	void Tarsivel_SearchedNode(benchmark::State& state)
	{
		Impact(state, World().searched, Tarsivel::OnProjectileImpact);
	}
	void Baseline_SearchedNode(benchmark::State& state)
	{
		Impact(state, World().searched, [](auto* p, auto* t, auto* i) { benchmark::DoNotOptimize(baseline::OnProjectileImpact(p, t, i)); });
	}
	void Tarsivel_PlayerShooter(benchmark::State& state)
	{
		Impact(state, World().player, Tarsivel::OnProjectileImpact);
	}
	void Baseline_PlayerShooter(benchmark::State& state)
	{
		Impact(state, World().player, [](auto* p, auto* t, auto* i) { benchmark::DoNotOptimize(baseline::OnProjectileImpact(p, t, i)); });
	}

	// Repetitions are interleaved at random (see main), so a busy machine slows both sides alike.
	// The part both sides share: the entry tests, the node, the feedback, without a rule.
	void Tarsivel_ReportedNodeNoRules(benchmark::State& state)
	{
		auto& scene = World();
		auto* impact = scene.reported.projectile->impacts().front();
		ShippedSettings();
		Settings::LocationRules.clear();
		for (auto _ : state) {
			Hooks::CapturedHitDamage = 10.0F;
			Tarsivel::OnProjectileImpact(scene.reported.projectile, scene.target->AsReference(), impact);
			Hooks::ResetPendingHits();
		}
		state.SetItemsProcessed(state.iterations());
	}

	constexpr int kRepetitions = 15;
	BENCHMARK(Tarsivel_ReportedNode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Baseline_ReportedNode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Tarsivel_ReportedNodeNoRules)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Tarsivel_SearchedNode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Baseline_SearchedNode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Tarsivel_PlayerShooter)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Baseline_PlayerShooter)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);

	// The two handlers must decide alike, or the timing compares different work.
	bool SameDecisions()
	{
		bool same = true;
		const std::pair<const char*, const sim::Strike*> strikes[] = { { "reported node", &World().reported },
			{ "searched node", &World().searched }, { "player shooter", &World().player } };
		for (const auto& [what, strike] : strikes) {
			auto* impact = strike->projectile->impacts().front();
			Hooks::ResetPendingHits();
			Hooks::CapturedHitDamage = 10.0F;
			Tarsivel::OnProjectileImpact(strike->projectile, World().target->AsReference(), impact);
			const auto ours = Hooks::PendingHitsSnapshot();
			const float damage = Hooks::CapturedHitDamage;
			Hooks::ResetPendingHits();
			Hooks::CapturedHitDamage = 10.0F;
			const float theirs = baseline::OnProjectileImpact(strike->projectile, World().target->AsReference(), impact);
			const bool agree = ours.size() == 1 && ours.front().multiplier == theirs && damage == Hooks::CapturedHitDamage &&
			                   Tarsivel::LocateHitNode(World().target, *impact) == baseline::LocateHitNode(World().target, *impact);
			std::printf("%s: multiplier %.3f (baseline %.3f), damage %.2f%s\n", what,
				ours.empty() ? 0.0 : double(ours.front().multiplier),
				double(theirs), double(damage), agree ? "" : "  <- DIFFERENT");
			same = same && agree;
		}
		Hooks::ResetPendingHits();
		return same;
	}
}

bool bench::PrepareImpacts()
{
	SetUpWorld();
	return SameDecisions();
}
