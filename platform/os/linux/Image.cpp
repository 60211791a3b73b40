// The simulated game's image starts with a header: magic "TSVGAME\0", the file version as
// four little-endian u16 (major, minor, build, sub), then the image size as a u32.
#include <cstring>

#include "SKSE/detail/OS.h"

namespace SKSE::detail::os
{
	namespace
	{
		constexpr char kMagic[8] = { 'T', 'S', 'V', 'G', 'A', 'M', 'E', '\0' };
		constexpr std::size_t kHeaderSize = 20;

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

	std::optional<ModuleImage> FindModuleImage(std::string_view name)
	{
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
		return image;
	}
}
