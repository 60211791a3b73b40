// The booted-game fixture.

#include "support/GameTest.h"

#include "FloatingText.h"
#include "Hooks.h"
#include "PendingHits.h"
#include "RuleIndex.h"
#include "Settings.h"
#include "REL/Relocation.h"
#include "RE/RelocateMember.h"
#include "Tarsivel.h"

namespace support
{
	namespace
	{
		void ResetPlugin() noexcept
		{
			Tarsivel::WorldToCameraMatrix = nullptr;
			Tarsivel::LineOfSightCondition = nullptr;
			Settings::Reset();
			Hooks::ResetPendingHits();
		}
	}

	void GameTest::SetUp()
	{
		const auto setup = Needs();
		_runtime = setup.runtime;
		_booted.emplace(setup.runtime, setup.game);
		// The plug-in's load reads the game module and its address data before any hit.
		(void)RE::RunningLayout();
		(void)REL::IDDatabase::get();
		ResetPlugin();
		if (setup.clock)
			Tarsivel::PerformanceFrequency = Game().ClockFrequency();
		if (setup.ini) {
			Settings::ErrorSink sink;
			Settings::Parse(*setup.ini, sink);
			ASSERT_TRUE(sink.errors.empty()) << sink.errors.front().message;
			// As at data load; a test that adds forms the rules name prepares them again.
			Tarsivel::PrepareRules();
		}
		if (setup.floatingText)
			Tarsivel::PrepareFloatingText(setup.runtime);
		if (setup.install) {
			ASSERT_TRUE(Hooks::Install(setup.runtime));
		}
	}

	void GameTest::TearDown()
	{
		ResetPlugin();
		_booted.reset();
	}
}
