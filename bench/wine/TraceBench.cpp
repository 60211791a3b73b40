// The impact handler on Windows, with its debugger lines written and not: an NPC's arrow into
// an NPC's head with the shipped INI, the node reported by the game, as tarsivel-bench's
// Tarsivel_ReportedNode. The lines go through the system's own OutputDebugStringA (under Wine,
// Wine's), as a player's would with a debugger attached. tarsivel-bench runs this program and
// sets its figures in the ratio table; it prints, per impact,
//   trace_off_ns <median>   the lines not written, as for a player with no debugger
//   trace_on_ns <median>    the lines written
//   lines <count>           the debugger lines of one impact written
// and exits 1 when an impact with the lines off still reached the debugger output.
#ifndef NOMINMAX
#	define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "DebugTrace.h"
#include "FloatingText.h"
#include "PendingHits.h"
#include "QuietFeedback.h"
#include "REL/Relocation.h"
#include "RE/RelocateMember.h"
#include "RuleIndex.h"
#include "SKSE/WinAPI.h"
#include "Settings.h"
#include "Tarsivel.h"
#include "sim/Feedback.h"
#include "sim/Skeleton.h"
#include "sim/World.h"
#include "support/BootedGame.h"
#include "support/Child.h"
#include "support/Runtimes.h"

namespace
{
	constexpr int kRepetitions = 15;

	// What OutputDebugStringA raises to tell a debugger; counted, then passed on as usual.
	LONG Lines = 0;
	LONG CALLBACK CountLine(EXCEPTION_POINTERS* exception)
	{
		if (exception->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C)
			++Lines;
		return EXCEPTION_CONTINUE_SEARCH;
	}

	struct Scene
	{
		RE::Actor* target{ nullptr };
		sim::Strike strike;
	};

	Scene SetUpWorld(sim::Game& game)
	{
		(void)RE::RunningLayout();
		(void)REL::IDDatabase::get();
		Settings::Reset();
		Settings::ErrorSink sink;
		Settings::Parse(support::ReadFile(TARSIVEL_SHIPPED_INI), sink);
		if (!sink.errors.empty() || Settings::LocationRules.empty()) {
			std::fprintf(stderr, "the shipped INI did not load\n");
			std::exit(2);
		}
		Tarsivel::PrepareRules();
		Tarsivel::PerformanceFrequency = SKSE::WinAPI::QueryPerformanceFrequency();
		Tarsivel::PrepareFloatingText(game.Version());
		(void)sim::OpenMenu(sim::kWidgetMenu);
		bench::QuietFeedback();

		auto* nord = sim::MakeRace("NordRace");
		Scene scene;
		auto* shooter = sim::PlaceActor({ .base = sim::MakeNpc("BanditArcher", nord), .position = { 0, -800, 0 }, .skeleton = true });
		scene.target = sim::PlaceActor({ .base = sim::MakeNpc("Bandit", nord), .position = { 0, 0, 0 }, .skeleton = true });
		auto* head = sim::FindNode(scene.target->Get3D(), sim::Bone::kHead)->AsNode();
		auto shot = sim::Shot::At(shooter, scene.target, head->object.world.translate, head);
		shot.ammo = sim::MakeAmmo({ .editorID = "IronArrow" });
		scene.strike = game.StrikeWith(shot);
		return scene;
	}

	// One impact as the game delivers it: a fresh captured damage, the arrow stuck.
	void Deliver(const Scene& scene)
	{
		auto* impact = scene.strike.projectile->impacts().front();
		Hooks::CapturedHitDamage = 10.0F;
		scene.strike.projectile->AsMissile()->impactResult() = RE::ImpactResult::kStick;
		impact->impactResult = RE::ImpactResult::kStick;
		Tarsivel::OnProjectileImpact(scene.strike.projectile, scene.target->AsReference(), impact);
		Hooks::ResetPendingHits();
	}

	// Nanoseconds per impact over `impacts` of them.
	double Time(const Scene& scene, bool tracing, int impacts)
	{
		Tarsivel::SetTracing(tracing);
		const auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < impacts; ++i)
			Deliver(scene);
		const auto end = std::chrono::steady_clock::now();
		return std::chrono::duration<double, std::nano>(end - start).count() / impacts;
	}

	double Median(std::vector<double> values)
	{
		std::sort(values.begin(), values.end());
		return values[values.size() / 2];
	}

	// Impacts enough for about a tenth of a second at the time one takes.
	int Batch(const Scene& scene, bool tracing)
	{
		const double each = Time(scene, tracing, 100);
		return std::clamp(static_cast<int>(1e8 / std::max(each, 1.0)), 100, 1'000'000);
	}
}

int main()
{
	const support::BootedGame booted{ support::kDefaultRuntime };
	const auto scene = SetUpWorld(booted.game());

	// The lines of one impact, each way.
	void* counter = ::AddVectoredExceptionHandler(1, &CountLine);
	Tarsivel::SetTracing(false);
	Deliver(scene);
	const LONG quiet = Lines;
	Tarsivel::SetTracing(true);
	Deliver(scene);
	const LONG written = Lines - quiet;
	::RemoveVectoredExceptionHandler(counter);

	// Interleaved, so a busy machine slows both alike.
	const int off = Batch(scene, false);
	const int on = Batch(scene, true);
	std::vector<double> offTimes;
	std::vector<double> onTimes;
	for (int i = 0; i < kRepetitions; ++i) {
		offTimes.push_back(Time(scene, false, off));
		onTimes.push_back(Time(scene, true, on));
	}
	std::printf("trace_off_ns %.1f\ntrace_on_ns %.1f\nlines %ld\n", Median(offTimes), Median(onTimes), written);
	if (quiet != 0) {
		std::fprintf(stderr, "with the lines off an impact wrote %ld debugger lines\n", quiet);
		return 1;
	}
	return 0;
}
