#pragma once
// The running game's four-part version, the one rule that sorts runtimes into eras, and the
// selector that picks a game location by era.

#include <compare>
#include <cstddef>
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
		// The host's sub is the store's runtime type (0 Steam, 1 GOG, 2 Epic).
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

	// The eras of the game. Everything that differs by runtime follows one of them: the id
	// column, the address library's file, the records' member layouts, the damage site's frame
	// and the hook-site table's column.
	enum class Era : std::uint8_t
	{
		kSE,           // 1.5.x: the SE ids, version-*.bin
		kAEBefore629,  // 1.6.x below 1.6.629: the AE ids, versionlib-*.bin, the earlier layouts
		kAE629,        // 1.6.629 and later 1.6.x: the later layouts
		k17,           // 1.7 and newer: the AE ids and later layouts, the dense address library
	};

	// The executable's file-version minor decides, as the script extender's kit classes it: 6 or
	// more is the anniversary edition, and within 1.6 the layouts change at build 629. The fourth
	// part never counts: the host puts the store's runtime type there.
	[[nodiscard]] constexpr Era EraOf(const GameVersion& version) noexcept
	{
		if (version.major != 1)
			return version.major > 1 ? Era::k17 : Era::kSE;
		if (version.minor >= 7)
			return Era::k17;
		if (version.minor == 6)
			return version.build >= 629 ? Era::kAE629 : Era::kAEBefore629;
		return Era::kSE;
	}

	// Runtimes before 1.5.97.0 (compared part by part) are refused.
	inline constexpr GameVersion kOldestRuntime{ 1, 5, 97, 0 };
	[[nodiscard]] constexpr bool IsSupported(const GameVersion& version) noexcept { return version >= kOldestRuntime; }

	// The newest runtime known here (1.7.104). Anything past it is a game nobody has looked at.
	inline constexpr GameVersion kNewestKnownRuntime{ 1, 7, 104, 0 };
	[[nodiscard]] constexpr bool IsNewerThanKnown(const GameVersion& version) noexcept
	{
		return GameVersion{ version.major, version.minor, version.build, 0 } > kNewestKnownRuntime;
	}

	// The host's version and the module's own describe the same game: major, minor and build
	// agree. The host's fourth part is the runtime type, which the file version does not carry.
	[[nodiscard]] constexpr bool SameRuntime(const GameVersion& host, const GameVersion& module) noexcept
	{
		return host.major == module.major && host.minor == module.minor && host.build == module.build;
	}

	// One game location: an address-library entry and a byte offset into what it names.
	struct Location
	{
		std::uint64_t id{ 0 };
		std::ptrdiff_t offset{ 0 };
	};

	// A game location in both id columns: the SE one and the AE one (AE ids hold from 1.6.x into
	// 1.7.x). Ids alone, for functions and globals, or ids with byte offsets.
	struct RuntimeSelector
	{
		Location se;
		Location ae;

		constexpr RuntimeSelector(std::uint64_t seId, std::uint64_t aeId) noexcept : se{ seId, 0 }, ae{ aeId, 0 } {}
		constexpr RuntimeSelector(Location seLocation, Location aeLocation) noexcept : se(seLocation), ae(aeLocation) {}

		[[nodiscard]] constexpr const Location& Select(const GameVersion& version) const noexcept
		{
			return EraOf(version) == Era::kSE ? se : ae;
		}
		[[nodiscard]] constexpr std::uint64_t Id(const GameVersion& version) const noexcept { return Select(version).id; }
		// Module base + the entry's offset + the byte offset. Fatal when the entry is missing.
		[[nodiscard]] std::uintptr_t Address(const GameVersion& version) const;
	};
}
