#pragma once
// The game's CRC-32: the reflected polynomial 0xEDB88320, initial value 0, no final xor.
// Its hash tables hash a pooled string by the 8 bytes of its pointer through it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace RE
{
	namespace detail
	{
		inline constexpr std::array<std::uint32_t, 256> kCRC32Table = [] {
			std::array<std::uint32_t, 256> table{};
			for (std::uint32_t i = 0; i < 256; ++i) {
				std::uint32_t c = i;
				for (int bit = 0; bit < 8; ++bit)
					c = (c & 1) ? (c >> 1) ^ 0xEDB88320U : c >> 1;
				table[i] = c;
			}
			return table;
		}();
	}

	[[nodiscard]] constexpr std::uint32_t GenerateCRC32(const std::uint8_t* bytes, std::size_t count,
		std::uint32_t crc = 0) noexcept
	{
		for (std::size_t i = 0; i < count; ++i)
			crc = (crc >> 8) ^ detail::kCRC32Table[(crc ^ bytes[i]) & 0xFF];
		return crc;
	}

	// The 8 bytes of a pointer value, lowest first (the game runs on a little-endian machine).
	[[nodiscard]] inline std::uint32_t CRC32OfPointer(const void* pointer) noexcept
	{
		auto value = reinterpret_cast<std::uintptr_t>(pointer);
		std::uint32_t crc = 0;
		for (int i = 0; i < 8; ++i, value >>= 8)
			crc = (crc >> 8) ^ detail::kCRC32Table[(crc ^ static_cast<std::uint8_t>(value)) & 0xFF];
		return crc;
	}
}
