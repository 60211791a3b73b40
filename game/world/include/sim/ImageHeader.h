#pragma once
// The header that the simulated game's image begins with on Linux, where the module is a memory
// file rather than a PE image: magic "TSVGAME\0", the file version as four little-endian u16, the
// image size, and the offset and size of its code (u32 each). The game writes it, and so do the
// tests' fabricated modules.

#include <array>
#include <cstddef>
#include <cstdint>

#include "REL/Version.h"

namespace sim
{
	inline constexpr std::size_t kImageHeaderSize = 28;

	[[nodiscard]] constexpr std::array<std::uint8_t, kImageHeaderSize> ImageHeader(const REL::GameVersion& fileVersion,
		std::uint32_t size, std::uint32_t codeOffset, std::uint32_t codeSize) noexcept
	{
		std::array<std::uint8_t, kImageHeaderSize> header{ 'T', 'S', 'V', 'G', 'A', 'M', 'E', 0 };
		const auto put = [&](std::size_t at, std::uint32_t value, std::size_t count) {
			for (std::size_t i = 0; i < count; ++i)
				header[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
		};
		put(8, fileVersion.major, 2);
		put(10, fileVersion.minor, 2);
		put(12, fileVersion.build, 2);
		put(14, fileVersion.sub, 2);
		put(16, size, 4);
		put(20, codeOffset, 4);
		put(24, codeSize, 4);
		return header;
	}
}
