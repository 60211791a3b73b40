// The hit evaluation's test world.

#include "HitWorld.h"

#include <ostream>

#include "DebugTrace.h"

// The host's counter, which the kit finds among the program's symbols: the game's clock.
extern "C"
{
	// Tests move this clock with AdvanceClock, and the plug-in's expiry times follow it. Before a
	// game is booted the count is 0.
	__attribute__((visibility("default"))) int TarsivelWin32_QueryPerformanceCounter(long long* count)
	{
		*count = sim::Game::Booted() ? sim::Game::Get().Clock() : 0;
		return 1;
	}
	// Without a game the frequency is 1, not 0, so a caller that divides by it does not divide by
	// zero.
	__attribute__((visibility("default"))) int TarsivelWin32_QueryPerformanceFrequency(long long* frequency)
	{
		*frequency = sim::Game::Booted() ? sim::Game::Get().ClockFrequency() : 1;
		return 1;
	}
	// The debugger's window: every line the plug-in writes to it.
	__attribute__((visibility("default"))) void TarsivelWin32_OutputDebugStringA(const char* text)
	{
		// The flag is tested before the string is built, because storing a line allocates and the
		// allocation tests must not count that.
		if (hit::CapturingDebugLines())
			hit::DebugLines().emplace_back(text);
	}
	__attribute__((visibility("default"))) int TarsivelWin32_IsDebuggerPresent()
	{
		return hit::DebuggerAttached() ? 1 : 0;
	}
}

namespace hit
{
	std::vector<std::string>& DebugLines()
	{
		// Built at the first call and kept between tests, so SetUp has to clear it.
		static std::vector<std::string> lines;
		return lines;
	}

	namespace
	{
		bool Capturing = true;
	}
	bool& CapturingDebugLines() { return Capturing; }

	bool& DebuggerAttached()
	{
		static bool attached = true;
		return attached;
	}

	// One value fills both Multiplier and Difficulty. The name is fixed, so tests that read the
	// debugger's lines set their own.
	Settings::LocationRule Rule(std::string_view regexp, float multiplier, bool continues)
	{
		Settings::LocationRule rule;
		rule.name = "Location1";
		rule.Regexp = Settings::CreateRegex(regexp);
		rule.Multiplier = multiplier;
		rule.Difficulty = multiplier;
		rule.Continue = continues;
		return rule;
	}

	void World::SetUp()
	{
		GameTest::SetUp();
		DebugLines().clear();
		CapturingDebugLines() = true;
		DebuggerAttached() = true;
		// Comes after DebuggerAttached is set, because the answer is taken here once and later
		// changes to the flag have no effect until the next call.
		Tarsivel::DecideTracing();
	}

	RE::Actor* World::PlaceNpc(RE::NiPoint3 position, const std::string& name)
	{
		auto* base = sim::MakeNpc({ .editorID = name + "Base", .name = name });
		return sim::PlaceActor({ .base = base, .name = name, .position = position, .skeleton = true });
	}

	RE::NiNode* World::NodeOf(RE::Actor* actor, const std::string& node)
	{
		auto* found = sim::FindNode(actor->Get3D(), node);
		return found ? found->AsNode() : nullptr;
	}

	// A node that is not found gives the origin instead of a failure, so the name must exist in
	// the skeleton for the aim to mean anything.
	RE::NiPoint3 World::PointOf(RE::Actor* actor, const std::string& node)
	{
		auto* found = NodeOf(actor, node);
		return found ? found->object.world.translate : RE::NiPoint3{};
	}

	// Stops short of calling the handler, so a test can still alter the projectile or its record.
	// Without a projectile or an impact the record stays null.
	World::Arrow World::Strike(const sim::Shot& shot)
	{
		Arrow arrow;
		arrow.strike = Game().StrikeWith(shot);
		arrow.projectile = arrow.strike.projectile;
		if (arrow.projectile && !arrow.projectile->impacts().empty())
			arrow.impact = arrow.projectile->impacts().front();
		return arrow;
	}

	// Null arguments are accepted and read as kNone or 0. Lists are compared by size alone, so a
	// changed entry in a list of the same length goes unseen.
	Outputs Observe(const RE::Projectile* projectile, const RE::Projectile::ImpactData* impact,
		const RE::ActiveEffect* effect)
	{
		Outputs o;
		o.pendingHits = Hooks::PendingHitsSnapshot().size();
		o.capturedDamage = Hooks::CapturedHitDamage;
		o.impactOverride = Hooks::ImpactOverride;
		o.projectileResult = projectile && projectile->AsMissile() ? projectile->AsMissile()->impactResult() : RE::ImpactResult::kNone;
		o.recordResult = impact ? impact->impactResult : RE::ImpactResult::kNone;
		o.effectMagnitude = effect ? effect->magnitude : 0.0F;
		o.effectDuration = effect ? effect->duration : 0.0F;
		o.notifications = sim::Notifications().size();
		o.consoleLines = sim::ConsoleLines().size();
		o.sounds = sim::PlayedSounds().size();
		o.casts = sim::Casts().size();
		o.invocations = sim::Invocations().size();
		return o;
	}

	std::ostream& operator<<(std::ostream& out, const Outputs& o)
	{
		// The enum values are cast to print as numbers, projectile first, then record.
		return out << "{pending " << o.pendingHits << ", damage " << o.capturedDamage << ", override "
		           << o.impactOverride << ", results " << static_cast<int>(o.projectileResult) << "/"
		           << static_cast<int>(o.recordResult) << ", effect " << o.effectMagnitude << "/" << o.effectDuration
		           << ", notes " << o.notifications << ", console " << o.consoleLines << ", sounds " << o.sounds
		           << ", casts " << o.casts << ", invokes " << o.invocations << "}";
	}
}
