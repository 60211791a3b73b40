// The simulated game's image starts with a header: magic "TSVGAME\0", the file version as four
// little-endian u16 (major, minor, build, sub), the image size as a u32, then where its code lies
// (offset and size, u32 each). The game names its memory file after the executable; the test
// switch SKSE_RUNTIME names another, as the simulated game's own way on this system.
#include <cstring>
#include <system_error>

#include "SKSE/detail/OS.h"

namespace SKSE::detail::os
{
	namespace
	{
		constexpr char kMagic[8] = { 'T', 'S', 'V', 'G', 'A', 'M', 'E', '\0' };
		constexpr std::size_t kHeaderSize = 28;

		std::uint16_t ReadU16(const unsigned char* bytes) noexcept
		{
			return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
		}

		std::uint32_t ReadU32(const unsigned char* bytes) noexcept
		{
			return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
			       static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
		}
	}

	std::optional<ModuleImage> FindGameModule(std::string& name)
	{
		name = Environment("SKSE_RUNTIME");
		if (name.empty())
			name = "SkyrimSE.exe";
		const auto mapping = FindModule(name);
		if (!mapping || mapping->end - mapping->begin < kHeaderSize)
			return std::nullopt;
		const auto* header = reinterpret_cast<const unsigned char*>(mapping->begin);
		if (std::memcmp(header, kMagic, sizeof(kMagic)) != 0)
			return std::nullopt;
		ModuleImage image;
		image.base = mapping->begin;
		for (std::size_t i = 0; i < 4; ++i)
			image.version[i] = ReadU16(header + 8 + 2 * i);
		image.size = ReadU32(header + 16);
		const std::size_t codeOffset = ReadU32(header + 20);
		const std::size_t codeSize = ReadU32(header + 24);
		// A header whose code lies outside its image describes no module.
		if (image.size > mapping->end - mapping->begin || codeOffset > image.size || codeSize > image.size - codeOffset)
			return std::nullopt;
		image.code[0] = { codeOffset, codeSize };
		image.codeCount = 1;
		return image;
	}

	std::optional<std::filesystem::path> GameExecutableFolder()
	{
		std::error_code error;
		auto folder = std::filesystem::current_path(error);
		if (error)
			return std::nullopt;
		return folder;
	}
}
