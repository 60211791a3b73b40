#pragma once
// The game runtimes the suites run over: every runtime the simulated game can be, so a new one
// there is tried by every suite instantiated over kRuntimes.

#include <array>
#include <string>

#include "REL/Version.h"
#include "sim/Runtimes.h"

namespace support
{
	inline constexpr REL::GameVersion kRuntime1597{ 1, 5, 97, 0 };
	inline constexpr REL::GameVersion kRuntime161170{ 1, 6, 1170, 0 };

#ifdef TARSIVEL_TEST_RUNTIME
	// On Windows the game is the test program itself, whose version resource is one runtime:
	// such a program is built once per runtime, and its suites run over that one.
	inline constexpr std::array kRuntimes{ REL::GameVersion{ TARSIVEL_TEST_RUNTIME } };
	inline constexpr REL::GameVersion kDefaultRuntime = kRuntimes[0];
#else
	inline constexpr auto kRuntimes = sim::kRuntimes;

	// What a test boots when it names no runtime: the simulated game's own default.
	inline constexpr REL::GameVersion kDefaultRuntime = kRuntime161170;
#endif

	// "runtime_1_6_1170_0": a test-name suffix for a runtime parameter.
	[[nodiscard]] inline std::string RuntimeName(const REL::GameVersion& runtime)
	{
		// Not GameVersion::Joined: the game's own tests link nothing of the kit.
		return "runtime_" + std::to_string(runtime.major) + "_" + std::to_string(runtime.minor) + "_" +
		       std::to_string(runtime.build) + "_" + std::to_string(runtime.sub);
	}

	// For INSTANTIATE_TEST_SUITE_P over kRuntimes.
	struct RuntimeNamer
	{
		template <class Info>
		std::string operator()(const Info& info) const
		{
			return RuntimeName(info.param);
		}
	};
}
