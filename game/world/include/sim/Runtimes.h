#pragma once
// The game runtimes the simulated game can be: each with the packed version its script extender
// reports and the address library it ships. Tests iterate kRuntimes.

#include <array>
#include <cstdint>

#include "REL/Version.h"

namespace sim
{
	struct Runtime
	{
		REL::GameVersion version;
		std::uint32_t packed;         // as the host reports it
		std::int32_t addressFormat;   // 1 (SE), 2 (1.6.x) or 5 (1.7.x, the dense table)
		const char* addressFile;      // under Data/SKSE/Plugins
	};

	inline constexpr std::array kRuntimes{
		Runtime{ { 1, 5, 97, 0 }, 0x01050610, 1, "version-1-5-97-0.bin" },
		Runtime{ { 1, 6, 353, 0 }, 0x01061610, 2, "versionlib-1-6-353-0.bin" },  // before the 1.6.629 layouts
		Runtime{ { 1, 6, 1170, 0 }, 0x01064920, 2, "versionlib-1-6-1170-0.bin" },
		Runtime{ { 1, 7, 99, 0 }, 0x01070630, 5, "versionlib-1-7-99-0.bin" },
		Runtime{ { 1, 7, 104, 0 }, 0x01070680, 5, "versionlib-1-7-104-0.bin" },
	};
}
