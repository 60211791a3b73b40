// The impact handler per arrow: an NPC's arrow in an NPC's head, with the shipped INI
// on the humanoid skeleton, the node reported by the game or searched. Each beside the
// literal std::regex_match baseline in the same run; the medians and their ratio are
// printed at the end.

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "HitNode.h"
#include "PendingHits.h"
#include "REL/Relocation.h"
#include "RegexBaseline.h"
#include "Settings.h"
#include "Tarsivel.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"
#include "sim/World.h"
#include "support/Child.h"

// The host's counter, which the kit finds among the program's symbols.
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
	struct Scene
	{
		RE::Actor* shooter{ nullptr };
		RE::Actor* target{ nullptr };
		sim::Strike reported;
		sim::Strike searched;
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

	void SetUpWorld(const std::filesystem::path& dir)
	{
		auto& game = sim::Game::Boot();
		game.WriteAddressData(dir);
		REL::Module::reset();
		REL::IDDatabase::reset();

		Settings::Reset();
		Settings::ErrorSink sink;
		Settings::Parse(ReadText(TARSIVEL_SHIPPED_INI), sink);
		if (!sink.errors.empty() || Settings::LocationRules.empty()) {
			std::fprintf(stderr, "the shipped INI did not load\n");
			std::exit(1);
		}
		baseline::Prepare();
		Tarsivel::PerformanceFrequency = game.ClockFrequency();

		auto& scene = World();
		auto* nord = sim::MakeRace("NordRace");
		auto* boots = sim::MakeArmor({ .editorID = "LeatherBoots", .keywords = { sim::MakeKeyword("ArmorBoots") } });
		scene.shooter = sim::PlaceActor({ .base = sim::MakeNpc("BanditArcher", nord),
			.position = { 0, -800, 0 }, .skeleton = true });
		scene.target = sim::PlaceActor({ .base = sim::MakeNpc("Bandit", nord),
			.position = { 0, 0, 0 }, .skeleton = true, .inventory = { { boots, 1, sim::Worn::kWorn } } });

		auto* head = sim::FindNode(scene.target->Get3D(), sim::Bone::kHead)->AsNode();
		auto shot = sim::Shot::At(scene.shooter, scene.target, head->world.translate, head);
		shot.ammo = sim::MakeAmmo({ .editorID = "IronArrow" });
		scene.reported = game.StrikeWith(shot);
		shot.impacts.front().node = nullptr;
		scene.searched = game.StrikeWith(shot);
	}

	// One impact as the game delivers it: a fresh captured damage, the arrow stuck.
	template <class Handler>
	void Impact(benchmark::State& state, const sim::Strike& strike, Handler handler)
	{
		auto& scene = World();
		auto* impact = strike.projectile->impacts.front();
		for (auto _ : state) {
			Hooks::CapturedHitDamage = 10.0F;
			strike.projectile->impactResult = RE::ImpactResult::kStick;
			impact->impactResult = RE::ImpactResult::kStick;
			handler(strike.projectile, scene.target, impact);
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

	// Repetitions are interleaved at random (see main), so a busy machine slows both sides alike.
	// The part both sides share: the entry tests, the node, the feedback, without a rule.
	void Tarsivel_ReportedNodeNoRules(benchmark::State& state)
	{
		std::vector<Settings::LocationRule> none;
		std::swap(none, Settings::LocationRules);
		Impact(state, World().reported, Tarsivel::OnProjectileImpact);
		std::swap(none, Settings::LocationRules);
	}

	constexpr int kRepetitions = 15;
	BENCHMARK(Tarsivel_ReportedNode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Baseline_ReportedNode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Tarsivel_ReportedNodeNoRules)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Tarsivel_SearchedNode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);
	BENCHMARK(Baseline_SearchedNode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05);

	// Keeps the medians while printing as usual.
	class MedianReporter : public benchmark::ConsoleReporter
	{
	public:
		void ReportRuns(const std::vector<Run>& runs) override
		{
			for (const auto& run : runs)
				if (run.aggregate_name == "median")
					medians[run.run_name.function_name] = run.GetAdjustedRealTime();
			ConsoleReporter::ReportRuns(runs);
		}
		std::map<std::string, double> medians;
	};

	// The two handlers must decide alike, or the timing compares different work.
	bool SameDecisions()
	{
		bool same = true;
		for (const auto* strike : { &World().reported, &World().searched }) {
			auto* impact = strike->projectile->impacts.front();
			Hooks::ResetPendingHits();
			Hooks::CapturedHitDamage = 10.0F;
			Tarsivel::OnProjectileImpact(strike->projectile, World().target, impact);
			const auto ours = Hooks::PendingHitsSnapshot();
			const float damage = Hooks::CapturedHitDamage;
			Hooks::ResetPendingHits();
			Hooks::CapturedHitDamage = 10.0F;
			const float theirs = baseline::OnProjectileImpact(strike->projectile, World().target, impact);
			const bool agree = ours.size() == 1 && ours.front().multiplier == theirs && damage == Hooks::CapturedHitDamage &&
			                   Tarsivel::LocateHitNode(World().target, *impact) == baseline::LocateHitNode(World().target, *impact);
			std::printf("%s node: multiplier %.3f (baseline %.3f), damage %.2f%s\n",
				strike == &World().reported ? "reported" : "searched", ours.empty() ? 0.0 : double(ours.front().multiplier),
				double(theirs), double(damage), agree ? "" : "  <- DIFFERENT");
			same = same && agree;
		}
		Hooks::ResetPendingHits();
		return same;
	}
}

int main(int argc, char** argv)
{
	std::vector<char*> args(argv, argv + argc);
	char interleave[] = "--benchmark_enable_random_interleaving=true";
	args.insert(args.begin() + 1, interleave);
	int count = static_cast<int>(args.size());
	benchmark::Initialize(&count, args.data());
	support::TempDir dir;
	support::ScopedCurrentPath cwd(dir.path());
	SetUpWorld(dir.path());
	if (!SameDecisions())
		return 1;

	MedianReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);

	const auto& m = reporter.medians;
	for (const auto* which : { "ReportedNode", "SearchedNode" }) {
		const auto ours = m.find(std::string("Tarsivel_") + which);
		const auto theirs = m.find(std::string("Baseline_") + which);
		if (ours == m.end() || theirs == m.end())
			continue;
		std::printf("%s: median %.1f ns per impact, std::regex_match baseline %.1f ns: %.2fx faster\n", which,
			ours->second, theirs->second, theirs->second / ours->second);
	}
	if (const auto shared = m.find("Tarsivel_ReportedNodeNoRules"); shared != m.end())
		std::printf("of which without any rule (entry tests, reported node, feedback): %.1f ns\n", shared->second);
	benchmark::Shutdown();
	return 0;
}
