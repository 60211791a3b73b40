// Reading PE files from their bytes: the headers, the section table, the export table and the
// resource tree, each bounded by the bytes the file holds for it. Little-endian, as x86-64.
#include "pe/Reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

namespace pe
{
	namespace
	{
		// Stored as the bytes 4D 5A; read as a little-endian 16-bit number they give 0x5A4D, so
		// the constants compare directly with what At and Source::Read return.
		constexpr std::uint16_t kDosMagic = 0x5A4D;      // "MZ"
		constexpr std::uint32_t kPeSignature = 0x4550;   // "PE\0\0"
		constexpr std::size_t kFileHeaderSize = 20;
		// 112 fixed bytes plus 16 directories of 8 bytes each: 112 + 128 = 240.
		constexpr std::size_t kOptionalHeaderSize = 240;  // PE32+, with 16 data directories
		constexpr std::size_t kSectionHeaderSize = 40;
		constexpr std::size_t kExportDirectorySize = 40;
		constexpr std::size_t kResourceDirectorySize = 16;
		constexpr std::size_t kResourceEntrySize = 8;
		constexpr std::size_t kResourceDataSize = 16;
		constexpr std::uint32_t kResourceSubdirectory = 0x80000000;
		constexpr std::size_t kResourceDepth = 3;  // type, name, language
		constexpr std::size_t kFixedFileInfoSize = 52;
		constexpr std::uint16_t kVersionInfoLimit = 0xFFFF;  // wLength is 16 bits

		// Copies rather than casts the pointer, since fields may sit at unaligned offsets. It
		// checks no bounds: the caller must already hold offset + sizeof(T) bytes.
		template <class T>
		T At(const std::uint8_t* bytes, std::size_t offset) noexcept
		{
			T value{};
			std::memcpy(&value, bytes + offset, sizeof(T));
			return value;
		}

		// Needs all 40 bytes of one section header. Bytes 24 to 35, the relocation and line number
		// fields, are passed over.
		Section ReadSection(const std::uint8_t* bytes)
		{
			Section section;
			const auto* name = reinterpret_cast<const char*>(bytes);
			// A name of exactly 8 bytes has no NUL, so the search stops at name + 8 and the length
			// can never run into the size fields behind it.
			section.name.assign(name, static_cast<std::size_t>(std::find(name, name + 8, '\0') - name));
			section.virtualSize = At<std::uint32_t>(bytes, 8);
			section.virtualAddress = At<std::uint32_t>(bytes, 12);
			section.rawSize = At<std::uint32_t>(bytes, 16);
			section.rawOffset = At<std::uint32_t>(bytes, 20);
			section.characteristics = At<std::uint32_t>(bytes, 36);
			return section;
		}

		// Splits each 32-bit half into its high and low 16 bits: ms 0x00010006 and ls 0x04920000
		// give 1.6.1170.0.
		FileVersion VersionOf(std::uint32_t ms, std::uint32_t ls) noexcept
		{
			return { static_cast<std::uint16_t>(ms >> 16), static_cast<std::uint16_t>(ms), static_cast<std::uint16_t>(ls >> 16),
				static_cast<std::uint16_t>(ls) };
		}
	}

	std::string FileVersion::Text() const
	{
		return fmt::format("{}.{}.{}.{}", major, minor, build, sub);
	}

	// Checks run from the outside in, each using only fields that earlier ones have read, and an
	// image is handed out only when all of them pass. The lookups rely on this: every section with
	// raw data is known to lie inside the file. The image keeps a pointer to the source, not a
	// copy.
	Image::Opened Image::Open(Source& source)
	{
		const auto fail = [](std::string why) { return Opened{ std::nullopt, std::move(why) }; };
		std::uint16_t magic = 0;
		std::int32_t lfanew = 0;
		if (!source.Read(0, magic) || magic != kDosMagic || !source.Read(0x3C, lfanew))
			return fail("it is not a program or library (no MZ header)");
		std::uint32_t signature = 0;
		// The sign is tested before the cast, as a negative offset would become a huge unsigned
		// one.
		if (lfanew < 0 || !source.Read(static_cast<std::uint64_t>(lfanew), signature) || signature != kPeSignature)
			return fail("it is not a PE file (no PE header where its MZ header points)");
		const auto at = static_cast<std::uint64_t>(lfanew) + 4;
		std::array<std::uint8_t, kFileHeaderSize> file{};
		if (!source.Read(at, file.data(), file.size()))
			return fail("its PE header lies beyond the end of the file");

		Image image{ source };
		auto& headers = image._headers;
		headers.machine = At<std::uint16_t>(file.data(), 0);
		const auto sectionCount = At<std::uint16_t>(file.data(), 2);
		headers.timeDateStamp = At<std::uint32_t>(file.data(), 4);
		const auto optionalSize = At<std::uint16_t>(file.data(), 16);
		headers.characteristics = At<std::uint16_t>(file.data(), 18);
		if (headers.machine != kMachineAmd64)
			return fail(fmt::format("it is not a 64-bit x86 program (machine 0x{:04X})", headers.machine));

		// The optional header up to its data directories; the directories it has room for.
		constexpr std::size_t kFixedPart = 112;
		std::array<std::uint8_t, kOptionalHeaderSize> optional{};
		if (optionalSize < kFixedPart || !source.Read(at + kFileHeaderSize, optional.data(), kFixedPart))
			return fail("its optional header is shorter than a 64-bit program's");
		if (At<std::uint16_t>(optional.data(), 0) != kMagicPe32Plus)
			return fail("it is not a 64-bit program (its optional header is not PE32+)");
		headers.imageBase = At<std::uint64_t>(optional.data(), 24);
		headers.sizeOfImage = At<std::uint32_t>(optional.data(), 56);
		headers.sizeOfHeaders = At<std::uint32_t>(optional.data(), 60);
		const auto claimed = At<std::uint32_t>(optional.data(), 108);
		// Rounds down to whole directories: an optional header of 240 bytes has room for 16, one
		// of 128 for 2. The smaller of claim and room is kept, so the list may be short and each
		// lookup must test its size before indexing.
		const auto room = (std::min<std::size_t>(optionalSize, kOptionalHeaderSize) - kFixedPart) / 8;
		const auto count = std::min<std::size_t>(claimed, room);
		// Since count is at most 16, this read ends within the 240-byte buffer.
		if (count != 0 && !source.Read(at + kFileHeaderSize + kFixedPart, optional.data() + kFixedPart, count * 8))
			return fail("its data directories lie beyond the end of the file");
		for (std::size_t i = 0; i < count; ++i)
			headers.directories.push_back(
				{ At<std::uint32_t>(optional.data(), kFixedPart + 8 * i), At<std::uint32_t>(optional.data(), kFixedPart + 8 * i + 4) });

		// The section table, read at once: its count is bounded by the bytes that hold it, and
		// each section's raw data must lie in the file.
		const auto table = at + kFileHeaderSize + optionalSize;
		// The count is 16 bits wide, so even the largest claim allocates about 2.6 MB (65535 * 40)
		// before the file's size is consulted.
		std::vector<std::uint8_t> raw(std::size_t{ sectionCount } * kSectionHeaderSize);
		// With no sections the buffer is empty and nothing is read, but the table's position must
		// still lie within the file.
		if (!source.Holds(table, raw.size()) || (!raw.empty() && !source.Read(table, raw.data(), raw.size())))
			return fail(fmt::format("its {} section headers lie beyond the end of the file", sectionCount));
		for (std::size_t i = 0; i < sectionCount; ++i) {
			auto section = ReadSection(raw.data() + i * kSectionHeaderSize);
			// A section without raw data is accepted whatever its raw offset says, as nothing is
			// ever read from there.
			if (section.rawSize != 0 && !source.Holds(section.rawOffset, section.rawSize))
				return fail(fmt::format("its section {} lies beyond the end of the file ({} bytes at {}, in a file of {})",
					section.name, section.rawSize, section.rawOffset, source.size()));
			headers.sections.push_back(std::move(section));
		}
		return { std::move(image), {} };
	}

	// The first match in table order wins if sections overlap. The result points into this image's
	// own section list.
	const Section* Image::Holding(std::uint64_t rva) const noexcept
	{
		// The lower bound is tested first so that the unsigned subtraction cannot wrap.
		for (const auto& section : _headers.sections)
			if (rva >= section.virtualAddress && rva - section.virtualAddress < section.Extent())
				return &section;
		return nullptr;
	}

	std::optional<std::uint64_t> Image::FileOffsetOf(std::uint64_t rva) const noexcept
	{
		const auto* section = Holding(rva);
		// For a section at 0x1000 with virtual size 0x300, raw size 0x200 and raw offset 0x400,
		// address 0x1010 is stored at 0x410, while 0x1210 is covered but not stored and gives
		// none.
		if (!section || rva - section->virtualAddress >= section->rawSize)
			return std::nullopt;
		return std::uint64_t{ section->rawOffset } + (rva - section->virtualAddress);
	}

	// Measures against the raw size only. ReadRva measures against the extent, so a range in raw
	// padding past the virtual size passes here and fails there; callers that need both make both
	// calls.
	bool Image::Stores(std::uint64_t rva, std::uint64_t count) const noexcept
	{
		const auto* section = Holding(rva);
		if (!section)
			return false;
		const auto within = rva - section->virtualAddress;
		// The first test keeps the subtraction from wrapping when the address lies in the
		// zero-filled tail.
		return within <= section->rawSize && section->rawSize - within >= count;
	}

	bool Image::ReadRva(std::uint64_t rva, void* out, std::uint64_t count)
	{
		const auto* section = Holding(rva);
		if (!section)
			return false;
		const auto within = rva - section->virtualAddress;
		// Holding guarantees that within is below the extent, so this cannot wrap.
		if (section->Extent() - within < count)
			return false;
		auto* bytes = static_cast<std::uint8_t*>(out);
		// Cleared first, so whatever the file does not supply is already zero.
		std::memset(bytes, 0, static_cast<std::size_t>(count));
		if (within >= section->rawSize)
			return true;
		// With raw size 0x200 and virtual size 0x300, reading 0x20 bytes at 0x1F0 into the section
		// takes 16 from the file and leaves 16 zeros.
		const auto stored = std::min<std::uint64_t>(count, section->rawSize - within);
		return _source->Read(std::uint64_t{ section->rawOffset } + within, bytes, stored);
	}

	Image::Export Image::FindExport(std::string_view name)
	{
		const auto& directories = _headers.directories;
		if (directories.size() <= kDirectoryExport || directories[kDirectoryExport].rva == 0)
			return {};
		const auto exports = directories[kDirectoryExport];
		std::array<std::uint8_t, kExportDirectorySize> directory{};
		if (!ReadRva(exports.rva, directory.data(), directory.size()))
			return {};
		// Widened to 64 bits so that the table sizes computed from the counts cannot overflow. The
		// ordinal base at offset 16 is not needed, since the ordinal table holds plain indices
		// into the function table.
		const std::uint64_t functions = At<std::uint32_t>(directory.data(), 20);
		const std::uint64_t names = At<std::uint32_t>(directory.data(), 24);
		const auto functionTable = At<std::uint32_t>(directory.data(), 28);
		const auto nameTable = At<std::uint32_t>(directory.data(), 32);
		const auto ordinalTable = At<std::uint32_t>(directory.data(), 36);
		if (names == 0)
			return {};
		if (!Stores(nameTable, 4 * names) || !Stores(ordinalTable, 2 * names))
			return { std::nullopt, fmt::format("its export table claims {} names, more than the file holds", names) };

		// The NUL-terminated name at `rva` against `name`, as strcmp orders them; reads at most
		// the name's length and one byte.
		const auto compare = [&](std::uint32_t rva) -> std::optional<int> {
			// Runs one step past the name so that its end is compared with the stored NUL;
			// otherwise a stored "LoadAll" would match a search for "Load". Bytes compare
			// unsigned, as strcmp does.
			for (std::uint64_t i = 0; i <= name.size(); ++i) {
				std::uint8_t ours = 0;
				if (!ReadRva(rva + i, ours))
					return std::nullopt;
				const auto wanted = i < name.size() ? static_cast<std::uint8_t>(name[i]) : std::uint8_t{ 0 };
				if (ours != wanted)
					return ours < wanted ? -1 : 1;
				if (ours == 0)
					return 0;
			}
			return 0;
		};
		// The match, if there is one, lies in [low, high). With 5 names the first probe is 2; a
		// smaller name there moves low to 3, and the next probe is 4. A 32-bit count takes at most
		// 32 probes.
		std::uint64_t low = 0;
		std::uint64_t high = names;
		while (low < high) {
			const auto middle = low + (high - low) / 2;
			std::uint32_t nameRva = 0;
			if (!ReadRva(nameTable + 4 * middle, nameRva))
				return {};
			const auto order = compare(nameRva);
			if (!order)
				return {};
			if (*order < 0) {
				low = middle + 1;
				continue;
			}
			if (*order > 0) {
				high = middle;
				continue;
			}
			std::uint16_t ordinal = 0;
			std::uint32_t rva = 0;
			// The name's position selects an ordinal, and the ordinal selects the address. It is
			// checked against the function count before it is used as an index.
			if (!ReadRva(ordinalTable + 2 * middle, ordinal) || ordinal >= functions ||
				!ReadRva(functionTable + 4 * std::uint64_t{ ordinal }, rva))
				return {};
			// An address inside the export directory forwards to another library.
			if (rva >= exports.rva && rva - exports.rva < exports.size)
				return {};
			return { rva, {} };
		}
		return {};
	}

	// Walks the resource tree to a data entry, follows that to the version block, then checks the
	// block's header before taking the numbers. An absent resource gives an empty result without
	// an error; a broken one gives the reason.
	Image::Version Image::ReadVersion()
	{
		const auto& directories = _headers.directories;
		if (directories.size() <= kDirectoryResource || directories[kDirectoryResource].rva == 0)
			return {};
		const auto root = directories[kDirectoryResource].rva;
		const auto malformed = [](std::string why) { return Version{ std::nullopt, std::nullopt, std::move(why) }; };

		// Type 16, then the name 1 (else the first), then the first language: one entry chosen
		// at each of three levels, each directory's entries read at once.
		std::array<std::uint32_t, kResourceDepth> visited{};
		std::uint32_t offset = 0;  // of the directory, from the tree's root
		std::uint32_t data = 0;    // of the data entry, once found
		// Looks only at the levels already walked, not at unused slots of the array.
		const auto seen = [&](std::size_t levels, std::uint32_t at) {
			return std::find(visited.begin(), visited.begin() + static_cast<std::ptrdiff_t>(levels), at) !=
			       visited.begin() + static_cast<std::ptrdiff_t>(levels);
		};
		for (std::size_t level = 0; level < kResourceDepth; ++level) {
			// Recorded before its entries are followed, so a directory that points to itself is
			// caught too.
			visited[level] = offset;
			std::array<std::uint8_t, kResourceDirectorySize> header{};
			if (!Stores(std::uint64_t{ root } + offset, header.size()) || !ReadRva(std::uint64_t{ root } + offset, header.data(), header.size()))
				return malformed(fmt::format("its resource directory at +{} lies outside the file", offset));
			// Named entries come first, then numbered ones, each with a 16-bit count. The sum is
			// at most 131070 entries, about 1 MB, and is checked against the stored bytes before
			// the buffer is allocated.
			const std::uint64_t count = std::uint64_t{ At<std::uint16_t>(header.data(), 12) } + At<std::uint16_t>(header.data(), 14);
			const auto first = std::uint64_t{ root } + offset + kResourceDirectorySize;
			if (!Stores(first, count * kResourceEntrySize))
				return malformed(fmt::format("its resource directory at +{} claims {} entries, more than the file holds", offset, count));
			std::vector<std::uint8_t> entries(static_cast<std::size_t>(count * kResourceEntrySize));
			if (count != 0 && !ReadRva(first, entries.data(), entries.size()))
				return malformed(fmt::format("its resource directory at +{} cannot be read", offset));

			std::optional<std::uint32_t> chosen;
			for (std::size_t i = 0; i < count && !chosen; ++i) {
				const auto id = At<std::uint32_t>(entries.data(), i * kResourceEntrySize);
				// A named entry has the top bit set in this field, so it cannot be mistaken for
				// number 16 or 1.
				const bool wanted = level == 0 ? id == kResourceVersion : level == 1 ? id == 1 : true;
				if (wanted)
					chosen = At<std::uint32_t>(entries.data(), i * kResourceEntrySize + 4);
			}
			// Only the name level falls back to its first entry. Without type 16 there is no
			// version to find, and the language level has already taken its first.
			if (!chosen && level == 1 && count != 0)
				chosen = At<std::uint32_t>(entries.data(), 4);
			if (!chosen)
				return {};  // no version resource
			const bool subdirectory = (*chosen & kResourceSubdirectory) != 0;
			if (level + 1 < kResourceDepth && !subdirectory)
				return malformed("its version resource stops short of a language");
			// The low 31 bits are an offset from the tree's root, not from the current directory:
			// 0x80000018 means the directory at root + 0x18.
			const auto next = *chosen & ~kResourceSubdirectory;
			if (subdirectory && seen(level + 1, next))
				return malformed("its resource directories form a loop");
			if (level + 1 == kResourceDepth) {
				if (subdirectory)
					return malformed("its resource directories go deeper than 3 levels");
				// The top bit is known to be clear here, so the value is the offset as it stands.
				data = *chosen;
				break;
			}
			offset = next;
		}

		std::array<std::uint8_t, kResourceDataSize> entry{};
		if (!Stores(std::uint64_t{ root } + data, entry.size()) || !ReadRva(std::uint64_t{ root } + data, entry.data(), entry.size()))
			return malformed("its version resource's data entry lies outside the file");
		// Unlike the offsets inside the tree, this is an address in the image, so root is not
		// added.
		const auto rva = At<std::uint32_t>(entry.data(), 0);
		// A larger claim is cut to 65535 bytes rather than refused, which also bounds the buffer
		// below.
		const auto size = std::min<std::uint32_t>(At<std::uint32_t>(entry.data(), 4), kVersionInfoLimit);
		if (!Stores(rva, size))
			return malformed(fmt::format("its version resource claims {} bytes, more than the file holds", size));
		std::vector<std::uint8_t> info(size);
		if (size != 0 && !ReadRva(rva, info.data(), info.size()))
			return malformed("its version resource cannot be read");

		// VS_VERSIONINFO: wLength, wValueLength, wType, the key "VS_VERSION_INFO" in UTF-16 with its
		// NUL, padding to 4 bytes, then the fixed file info.
		constexpr std::u16string_view kKey = u"VS_VERSION_INFO";
		// The key has 15 characters, 16 with its NUL: 6 + 32 = 38, rounded up to 40.
		constexpr std::size_t kValue = (6 + 2 * (kKey.size() + 1) + 3) & ~std::size_t{ 3 };
		// At least 92 bytes (40 + 52) must be present, which keeps every fixed offset read below
		// inside the buffer.
		if (info.size() < kValue + kFixedFileInfoSize)
			return malformed("its version resource is too short for a fixed file info");
		const auto length = At<std::uint16_t>(info.data(), 0);
		const auto valueLength = At<std::uint16_t>(info.data(), 2);
		std::u16string key(kKey.size(), u'\0');
		std::memcpy(key.data(), info.data() + 6, 2 * kKey.size());
		// The key's NUL is tested at offset 36, apart from the 15 characters compared before it.
		if (length < kValue + kFixedFileInfoSize || key != kKey || At<std::uint16_t>(info.data(), 6 + 2 * kKey.size()) != 0 ||
			valueLength < kFixedFileInfoSize)
			return malformed("its version resource holds no VS_VERSION_INFO");
		if (At<std::uint32_t>(info.data(), kValue) != kFixedFileInfoSignature)
			return malformed("its version resource's fixed file info has no signature");
		// Offsets 8 and 12 hold the file version's two halves, 16 and 20 the product version's.
		return { VersionOf(At<std::uint32_t>(info.data(), kValue + 8), At<std::uint32_t>(info.data(), kValue + 12)),
			VersionOf(At<std::uint32_t>(info.data(), kValue + 16), At<std::uint32_t>(info.data(), kValue + 20)), {} };
	}

	// Takes sections in table order. Any failure returns no sections at all, not those gathered so
	// far.
	Image::Code Image::ReadCode(std::size_t most)
	{
		Code code;
		std::uint64_t total = 0;
		for (const auto& section : _headers.sections) {
			// Counts sections taken, not sections seen, so skipped ones do not use up the limit.
			if (code.sections.size() == most)
				break;
			// Compared by subtraction to avoid 32-bit overflow. In an image of 0x3000 bytes, a
			// section at 0x2000 fits with an extent of 0x1000 but not 0x1001.
			const bool inside = section.virtualAddress <= _headers.sizeOfImage &&
			                    section.Extent() <= _headers.sizeOfImage - section.virtualAddress;
			if (!section.Executable() || section.rawSize == 0 || !inside)
				continue;
			// Drops the file's alignment padding: raw size 0x400 with virtual size 0x3A0 gives
			// 0x3A0 bytes. When the raw size is the smaller, the zero tail is not added.
			const auto size = std::min<std::uint64_t>(section.rawSize, section.Extent());
			total += size;
			// Sections that overlap in the file could claim it many times over.
			if (total > _source->size())
				return { {}, "its code sections claim more bytes than the file holds" };
			// Allocated only after the running total has passed the check against the file's size.
			CodeSection read{ section.virtualAddress, std::vector<std::uint8_t>(static_cast<std::size_t>(size)) };
			if (!_source->Read(section.rawOffset, read.bytes.data(), size))
				return { {}, fmt::format("its section {} cannot be read", section.name) };
			code.sections.push_back(std::move(read));
		}
		return code;
	}
}
