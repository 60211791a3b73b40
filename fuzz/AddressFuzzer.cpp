// An address library file: the reader of formats 1, 2 and 5 over any bytes. It must refuse
// with a reason or give a library whose counts the bytes can hold; it never throws or reads
// outside the bytes (ASan), and the dense table answers exactly what its slots hold.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FatalTrap.h"
#include "REL/AddressLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::span<const std::byte> bytes{ reinterpret_cast<const std::byte*>(data), size };
	const auto parsed = REL::ParseAddressLibrary(bytes);
	if (!parsed.library) {
		if (parsed.error == REL::AddressLibraryError::kNone || parsed.reason.empty())
			fuzz::Fail("a refusal without a reason");
		return 0;
	}
	const auto& library = *parsed.library;
	const auto& header = library.header();
	if (header.pointerSize <= 0)
		fuzz::Fail("a pointer size below 1 accepted", std::to_string(header.pointerSize));
	// The entries, and the next offset above each of a few, never read outside the bytes.
	const auto entries = library.Entries();
	for (std::size_t i = 0; i < entries.size() && i < 16; ++i)
		(void)library.NextOffsetAbove(entries[i].offset);
	if (header.format == 5) {
		// Bytes after the table are read with a warning, never fewer than its count.
		if (size < 0x60 + header.count * 4)
			fuzz::Fail("a dense table shorter than its count", std::to_string(header.count));
		bool warned = false;
		for (const auto& warning : parsed.warnings)
			warned = warned || warning.find("after the last entry") != std::string::npos;
		if ((size > 0x60 + header.count * 4) != warned)
			fuzz::Fail("bytes after a dense table without their warning, or a warning without them");
		for (std::uint64_t id = 0; id < header.count && id < 256; ++id) {
			std::uint32_t slot = 0;
			std::memcpy(&slot, data + 0x60 + id * 4, 4);
			const auto found = library.Find(id);
			if (found.has_value() != (slot != 0) || (found && *found != slot))
				fuzz::Fail("a dense look-up that disagrees with its slot", std::to_string(id));
		}
		if (library.Find(header.count))
			fuzz::Fail("an id past the table found");
	} else if (header.format == 1 || header.format == 2) {
		// Every entry takes at least its type byte.
		if (header.count > size || header.pointerSize <= 0)
			fuzz::Fail("a delta count the bytes cannot hold", std::to_string(header.count));
		for (std::uint64_t id = 0; id < 64; ++id)
			(void)library.Find(id);
	} else {
		fuzz::Fail("a library of an unknown format", std::to_string(header.format));
	}
	return 0;
}
