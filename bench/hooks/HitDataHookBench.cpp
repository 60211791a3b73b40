// The hit-data hook's work on every hit (match, the game's call under the queue's mutex, the
// override cleared, the purge with one counter read) with 0 and 8 queued entries, beside a bare
// uncontended lock and unlock. The handle lookups before it are the game's and not measured.
// Every run counts the heap allocations it made; the hook must make none.
#include <benchmark/benchmark.h>

#include <limits>
#include <mutex>

#include "PendingHits.h"
#include "SKSE/WinAPI.h"
#include "support/Allocations.h"

namespace
{
	// Repeated as the impact figures are, so that one noisy run cannot stand in the table.
	constexpr int kHookRepetitions = 15;

	RE::Actor Archer;
	RE::Actor Deer;
	RE::Actor Wolf;

	std::uintptr_t GAME_ABI GameHitData(void* context, RE::HitData* hit)
	{
		benchmark::DoNotOptimize(hit->totalDamage);
		return reinterpret_cast<std::uintptr_t>(context);
	}

	// `queued` entries that this hit does not claim and that never expire during the run.
	void HitDataHook(benchmark::State& state)
	{
		Hooks::ResetPendingHits();
		for (std::int64_t i = 0; i < state.range(0); ++i)
			Hooks::AppendPendingHit({ &Archer, &Wolf, { static_cast<float>(i), 0.0F, 0.0F }, 2.0F, nullptr,
				std::numeric_limits<std::int64_t>::max() });

		RE::HitData hit{};
		hit.hitPosition = { 1.0F, 2.0F, 3.0F };
		int context = 0;
		const auto before = support::AllocationCount();
		for (auto _ : state) {
			hit.totalDamage = 10.0F;
			benchmark::DoNotOptimize(Hooks::ProcessHit(Archer.AsReference(), Deer.AsReference(), &GameHitData, &context, &hit));
		}
		state.counters["allocations"] = static_cast<double>(support::AllocationCount() - before);
		state.counters["queued"] = static_cast<double>(Hooks::PendingHitsSnapshot().size());
	}
	BENCHMARK(HitDataHook)->Arg(0)->Arg(8)->Repetitions(kHookRepetitions)->ReportAggregatesOnly(true);

	// A hit that claims the newest of 8 entries, which is put back for the next round.
	void HitDataHookConsuming(benchmark::State& state)
	{
		Hooks::ResetPendingHits();
		const Hooks::PendingHit mine{ &Archer, &Deer, { 1.0F, 2.0F, 3.0F }, 2.0F, nullptr,
			std::numeric_limits<std::int64_t>::max() };
		for (int i = 0; i < 7; ++i)
			Hooks::AppendPendingHit({ &Archer, &Wolf, mine.position, 2.0F, nullptr, mine.expiry });

		RE::HitData hit{};
		hit.hitPosition = mine.position;
		int context = 0;
		const auto before = support::AllocationCount();
		for (auto _ : state) {
			Hooks::AppendPendingHit(mine);
			hit.totalDamage = 10.0F;
			benchmark::DoNotOptimize(Hooks::ProcessHit(Archer.AsReference(), Deer.AsReference(), &GameHitData, &context, &hit));
		}
		state.counters["allocations"] = static_cast<double>(support::AllocationCount() - before);
	}
	BENCHMARK(HitDataHookConsuming);

	void UncontendedLockUnlock(benchmark::State& state)
	{
		std::mutex mutex;
		for (auto _ : state) {
			mutex.lock();
			benchmark::ClobberMemory();
			mutex.unlock();
		}
	}
	BENCHMARK(UncontendedLockUnlock)->Repetitions(kHookRepetitions)->ReportAggregatesOnly(true);

	// The one counter read the purge makes, for scale.
	void CounterRead(benchmark::State& state)
	{
		for (auto _ : state)
			benchmark::DoNotOptimize(SKSE::WinAPI::QueryPerformanceCounter());
	}
	BENCHMARK(CounterRead);
}

