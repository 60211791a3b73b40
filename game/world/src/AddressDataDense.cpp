// The dense address library (format 5): a fixed header and one u32 per id, read in place.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "sim/AddressData.h"

namespace sim
{
	namespace
	{
		constexpr std::size_t kHeaderSize = 0x60;
		constexpr std::size_t kNameSize = 64;

		void Put(std::string& bytes, std::size_t at, std::uint64_t value, std::size_t count)
		{
			for (std::size_t i = 0; i < count; ++i)
				bytes[at + i] = static_cast<char>(value >> (8 * i));
		}
	}

	std::string DenseAddressBytes(const AddressHeader& header, std::span<const AddressEntry> entries)
	{
		if (header.moduleName.size() >= kNameSize)
			throw std::invalid_argument("sim: a module name of 64 bytes or more");
		std::uint64_t slots = 0;
		for (const auto& entry : entries)
			slots = std::max(slots, entry.id + 1);
		if (slots > 0x7FFFFFFF)
			throw std::invalid_argument("sim: an id beyond the dense table's reach");

		std::string bytes(kHeaderSize + slots * 4, '\0');
		Put(bytes, 0x00, 5, 4);
		Put(bytes, 0x04, header.version.major, 4);
		Put(bytes, 0x08, header.version.minor, 4);
		Put(bytes, 0x0C, header.version.build, 4);
		Put(bytes, 0x10, header.version.sub, 4);
		std::copy(header.moduleName.begin(), header.moduleName.end(), bytes.begin() + 0x14);  // NUL-padded
		Put(bytes, 0x54, static_cast<std::uint32_t>(header.pointerSize), 4);
		Put(bytes, 0x58, 0, 4);  // 32-bit offsets
		Put(bytes, 0x5C, slots, 4);
		for (const auto& entry : entries) {
			// 0 marks an absent id, so no entry can sit at the module's first byte.
			if (entry.offset == 0 || entry.offset > 0xFFFFFFFF)
				throw std::invalid_argument("sim: offset of address entry " + std::to_string(entry.id) + " does not fit");
			Put(bytes, kHeaderSize + entry.id * 4, entry.offset, 4);
		}
		return bytes;
	}
}
