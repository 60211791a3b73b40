// The test program's counter (found by the kit as the host's) and a recording impact handler.
#include "Doubles.h"

#include <atomic>
#include <stdexcept>
#include <utility>

#include "Tarsivel.h"
#include "support/HostCounter.h"

namespace
{
	std::atomic<std::int64_t> Counter{ 0 };
	std::vector<test::ImpactCall> Calls;
	// Keeps the caller's pointer, not a copy, so the text must stay alive until the next impact
	// call; null means no throw is armed.
	const char* NextThrow = nullptr;
	test::ImpactAction Action;
}

extern "C" TARSIVEL_HOST_EXPORT int TarsivelWin32_QueryPerformanceCounter(long long* count)
{
	*count = Counter.load();
	return 1;
}

extern "C" TARSIVEL_HOST_EXPORT int TarsivelWin32_QueryPerformanceFrequency(long long* frequency)
{
	*frequency = 1000;
	return 1;
}

namespace
{
	const bool CounterServed = support::ServeCounter(&TarsivelWin32_QueryPerformanceCounter, &TarsivelWin32_QueryPerformanceFrequency);
}

namespace test
{
	void SetCounter(std::int64_t value) noexcept { Counter.store(value); }
	const std::vector<ImpactCall>& ImpactCalls() noexcept { return Calls; }
	void ClearImpactCalls() noexcept { Calls.clear(); }
	void ThrowFromNextImpact(const char* what) noexcept { NextThrow = what; }
	void SetImpactAction(ImpactAction action) { Action = std::move(action); }
}

namespace Tarsivel
{
	// Matches the 1000 ticks per second served above, so one counter step is one millisecond.
	std::int64_t PerformanceFrequency = 1000;

	void OnProjectileImpact(RE::Projectile* projectile, RE::TESObjectREFR* target, RE::Projectile::ImpactData* impact)
	{
		// Recorded before any throw, so a test that makes the handler throw still finds the call
		// in ImpactCalls.
		Calls.push_back({ projectile, target, impact });
		// The exchange disarms the throw before raising it, so one ThrowFromNextImpact affects one
		// call; that call does not reach Action.
		if (const auto* what = std::exchange(NextThrow, nullptr))
			throw std::runtime_error(what);
		if (Action)
			Action(projectile, target, impact);
	}
}
