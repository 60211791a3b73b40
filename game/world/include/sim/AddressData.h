#pragma once
// The game's address library, written as the real game's files are: the delta-encoded format
// (1 for runtime 1.5.97, 2 for 1.6.x) and the dense table (5, for 1.7.x). The game writes the
// file of its own runtime; tests write others, bad ones included, through the same writers.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "REL/Version.h"

namespace sim
{
	struct AddressEntry
	{
		std::uint64_t id;
		std::uint64_t offset;
	};

	struct AddressHeader
	{
		REL::GameVersion version;
		std::string moduleName{ "SkyrimSE.exe" };
		std::int32_t pointerSize{ 8 };
	};

	// The format each era's game ships: 1 for SE, 2 for 1.6.x, 5 (dense) from 1.7.
	[[nodiscard]] std::int32_t AddressFormatOf(const REL::GameVersion& version) noexcept;
	// "version-1-5-97-0.bin", "versionlib-1-6-1170-0.bin": the file a runtime ships, named after
	// its executable's file version (sim/Runtimes.h).
	[[nodiscard]] std::string AddressFileName(const REL::GameVersion& version);

	// Formats 1 and 2. Each entry is one type byte (low nibble the id's coding, high nibble the
	// offset's, bit 3 of it counting offsets in pointers) and the operands it names. `types`,
	// when given, holds each entry's type byte; otherwise the shortest coding is chosen. Throws
	// std::invalid_argument for a type that cannot hold its entry.
	[[nodiscard]] std::string DeltaAddressBytes(std::int32_t format, const AddressHeader& header,
		std::span<const AddressEntry> entries, std::span<const std::uint8_t> types = {});

	// Format 5: the 96-byte header and one u32 offset per id up to the highest, 0 for every id
	// not given. Throws std::invalid_argument for an offset of 0 or above 32 bits.
	[[nodiscard]] std::string DenseAddressBytes(const AddressHeader& header, std::span<const AddressEntry> entries);

	// The format of `header.version`.
	[[nodiscard]] std::string AddressBytes(const AddressHeader& header, std::span<const AddressEntry> entries);
}
