#pragma once
// Writing 64-bit PE files as a linker lays them out: headers, a section table, each section's
// bytes at the file's alignment, and a version resource. The simulated game writes its game
// folders with it (its executable holding the game's code at its offsets, the script extender's
// files), the same bytes on every system.

#include <cstdint>
#include <string>
#include <vector>

#include "pe/Reader.h"

namespace pe
{
	inline constexpr std::uint32_t kSectionAlignment = 0x1000;
	inline constexpr std::uint32_t kFileAlignment = 0x200;

	struct SectionSpec
	{
		std::string name;  // at most 8 bytes
		std::uint32_t rva{ 0 };
		std::uint32_t virtualSize{ 0 };
		std::vector<std::uint8_t> bytes;  // its stored bytes; fewer than virtualSize reads as zeros
		std::uint32_t characteristics{ 0 };
	};

	struct ImageSpec
	{
		std::uint64_t imageBase{ 0x140000000 };
		bool dll{ false };
		std::uint32_t timeDateStamp{ 0 };
		// 0: up to the end of the last section, at the section alignment.
		std::uint32_t sizeOfImage{ 0 };
		std::vector<SectionSpec> sections;  // in ascending, page-aligned addresses
		DataDirectory exports;               // the export directory, inside one of the sections
		DataDirectory resources;             // the resource tree, inside one of the sections
	};

	// The resource tree of one version resource (type 16, name 1, language 0x409) whose fixed
	// file info gives `version` as file and product version, for the address `rva`.
	[[nodiscard]] std::vector<std::uint8_t> VersionResource(const FileVersion& version, bool dll, std::uint32_t rva);

	// The file's bytes. Throws std::invalid_argument for sections that overlap or are unaligned.
	[[nodiscard]] std::vector<std::uint8_t> WriteImage(const ImageSpec& spec);
}
