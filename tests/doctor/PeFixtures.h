#pragma once
// Small PE files for the reader's and the doctor's tests: a sound one with a version resource and
// an export table, and hostile ones made from it, each with the words its reader must refuse it
// in.

#include <cstdint>
#include <string>
#include <vector>

#include "pe/Reader.h"

namespace doctor_test
{
	using Bytes = std::vector<std::uint8_t>;

	// A DLL: .text of one return, .rdata with the exports "SKSEPlugin_Load", "SKSEPlugin_Query" and
	// "SKSEPlugin_Version" (the last naming 0x350 bytes whose first word is 1), .rsrc with the
	// version resource of `version`.
	[[nodiscard]] Bytes SoundPe(const pe::FileVersion& version = { 1, 6, 1170, 0 });
	inline constexpr std::uint32_t kRecordRva = 0x2100;

	struct Hostile
	{
		std::string name;
		Bytes bytes;
		std::string error;  // a part of the reader's words
	};
	// Each a sound file with one count, offset or link turned against the reader.
	[[nodiscard]] std::vector<Hostile> HostilePes();
}
