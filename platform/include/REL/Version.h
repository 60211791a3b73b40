#pragma once
// The running game's four-part version and the rule that picks an address entry by it.

#include <compare>
#include <cstdint>
#include <string>

namespace REL
{
	struct GameVersion
	{
		std::uint16_t major{ 0 };
		std::uint16_t minor{ 0 };
		std::uint16_t build{ 0 };
		std::uint16_t sub{ 0 };

		// The host packs a version into 32 bits: major 24-31, minor 16-23, build 4-15, sub 0-3.
		[[nodiscard]] static constexpr GameVersion Unpack(std::uint32_t packed) noexcept
		{
			return { static_cast<std::uint16_t>((packed >> 24) & 0xFF),
				static_cast<std::uint16_t>((packed >> 16) & 0xFF),
				static_cast<std::uint16_t>((packed >> 4) & 0xFFF),
				static_cast<std::uint16_t>(packed & 0xF) };
		}
		[[nodiscard]] constexpr std::uint32_t Pack() const noexcept
		{
			return (std::uint32_t{ major } & 0xFF) << 24 | (std::uint32_t{ minor } & 0xFF) << 16 |
			       (std::uint32_t{ build } & 0xFFF) << 4 | (std::uint32_t{ sub } & 0xF);
		}

		// Parts joined by `separator`, e.g. "1-6-1170-0".
		[[nodiscard]] std::string Joined(char separator) const;

		friend constexpr auto operator<=>(const GameVersion&, const GameVersion&) = default;
	};

	// The oldest supported runtime, and the pivot between the two address columns.
	inline constexpr GameVersion kRuntime1597{ 1, 5, 97, 0 };

	// One game location: an address-library entry and a byte offset into what it names.
	struct Location
	{
		std::uint64_t id{ 0 };
		std::ptrdiff_t offset{ 0 };
	};

	// A location for runtime 1.5.97 and one for newer runtimes.
	struct RuntimeSelector
	{
		Location se;
		Location ae;

		[[nodiscard]] constexpr const Location& Select(const GameVersion& version) const noexcept
		{
			return version > kRuntime1597 ? ae : se;
		}
		// Module base + the entry's offset + the byte offset. Fatal when the entry is missing.
		[[nodiscard]] std::uintptr_t Address(const GameVersion& version) const;
	};
}
