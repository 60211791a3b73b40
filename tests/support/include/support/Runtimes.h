#pragma once
// The game runtimes the suites run over. A new runtime of the simulated game is one more entry
// in kRuntimes; every suite instantiated over it follows.

#include <array>
#include <string>

#include "REL/Version.h"

namespace support
{
	inline constexpr REL::GameVersion kRuntime1597{ 1, 5, 97, 0 };
	inline constexpr REL::GameVersion kRuntime161170{ 1, 6, 1170, 0 };

	inline constexpr std::array kRuntimes{ kRuntime1597, kRuntime161170 };

	// What a test boots when it names no runtime: the simulated game's own default.
	inline constexpr REL::GameVersion kDefaultRuntime = kRuntime161170;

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
