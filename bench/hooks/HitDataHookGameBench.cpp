// The whole hit-data hook in the simulated game: both handles resolved through the game's
// lookup and released, then the same work as the bare hook, with 0 and 8 queued entries.
// The actors join the program's one game; each run places its own.
#include <benchmark/benchmark.h>

#include <limits>
#include <string>

#include "Hooks.h"
#include "sim/Game.h"
#include "sim/World.h"
#include "support/Allocations.h"

namespace
{
	// Repeated as the impact figures are, so that one noisy run cannot stand in the table.
	constexpr int kHookRepetitions = 15;

	std::uintptr_t GAME_ABI GameHitData(void* context, RE::HitData* hit)
	{
		benchmark::DoNotOptimize(hit->totalDamage);
		return reinterpret_cast<std::uintptr_t>(context);
	}

	RE::Actor* PlaceActor(const char* name)
	{
		sim::ActorSpec desc;
		desc.name = name;
		return sim::PlaceActor(desc);
	}

	void HitDataHookWithLookups(benchmark::State& state)
	{
		// The program's one game, booted before the first benchmark.
		auto& game = sim::Game::Get();

		auto* archer = PlaceActor("Archer");
		auto* deer = PlaceActor("Deer");
		auto* wolf = PlaceActor("Wolf");
		Hooks::ResetPendingHits();
		for (std::int64_t i = 0; i < state.range(0); ++i)
			Hooks::AppendPendingHit({ archer, wolf, { static_cast<float>(i), 0.0F, 0.0F }, 2.0F, nullptr,
				std::numeric_limits<std::int64_t>::max() });
		Hooks::HitDataTarget = &GameHitData;

		RE::HitData hit{};
		hit.hitPosition = { 1.0F, 2.0F, 3.0F };
		hit.aggressor = game.HandleOf(archer);
		hit.target = game.HandleOf(deer);
		int context = 0;
		(void)Hooks::HitDataHook(&context, &hit);  // first lookups resolve the address entries
		const auto before = support::AllocationCount();
		for (auto _ : state) {
			hit.totalDamage = 10.0F;
			benchmark::DoNotOptimize(Hooks::HitDataHook(&context, &hit));
		}
		state.counters["allocations"] = static_cast<double>(support::AllocationCount() - before);
		state.counters["archer_refs"] = static_cast<double>(game.RefCount(archer));

		Hooks::ResetPendingHits();
	}
	BENCHMARK(HitDataHookWithLookups)->Arg(0)->Arg(8)->Repetitions(kHookRepetitions)->ReportAggregatesOnly(true);
}
