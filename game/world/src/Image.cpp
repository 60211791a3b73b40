// What the image does alike on both systems.
#include "Image.h"

#include <cstring>
#include <stdexcept>

namespace sim
{
	void Image::Write(std::uintptr_t address, std::span<const std::uint8_t> bytes)
	{
		if (address < at(ImageLayout::kCode) || address + bytes.size() > at(ImageLayout::kSize))
			throw std::out_of_range("sim: write outside the image's code and data");
		const auto page = ImageLayout::kPage;
		// Protection is set by whole pages, so the range is widened at both ends: 8 bytes written
		// at an address ending in 2FFC give 2000 to 4000, two pages, since the write crosses a
		// page boundary.
		const auto first = address & ~(page - 1);
		const auto last = (address + bytes.size() + page - 1) & ~(page - 1);
		const bool code = address < at(ImageLayout::kData);
		if (code)
			ProtectCode(first, last - first, true);
		std::memcpy(reinterpret_cast<void*>(address), bytes.data(), bytes.size());
		if (code)
			ProtectCode(first, last - first, false);
	}
}
