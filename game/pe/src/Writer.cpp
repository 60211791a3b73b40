// Laying out PE files: the MZ header, the PE headers, the section table, and the sections'
// bytes, each section at the file's alignment.
#include "pe/Writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace pe
{
	namespace
	{
		constexpr std::uint32_t kHeadersAt = 0x40;  // e_lfanew: the PE headers right after the MZ header
		// 112 bytes of fixed fields and 16 data directories of 8 bytes each.
		constexpr std::size_t kOptionalHeaderSize = 240;
		constexpr std::uint16_t kExecutableImage = 0x0002;
		constexpr std::uint16_t kLargeAddressAware = 0x0020;
		constexpr std::uint16_t kSubsystemConsole = 3;
		constexpr std::uint16_t kHighEntropyDynamicBase = 0x0160;  // high-entropy VA, dynamic base, NX

		// Rounds up to a multiple: 0x201 at 0x200 gives 0x400, while 0 and exact multiples stay.
		// The sum is taken in 64 bits, so it can't wrap before the result is cut to 32.
		constexpr std::uint32_t Align(std::uint64_t value, std::uint32_t alignment)
		{
			return static_cast<std::uint32_t>((value + alignment - 1) / alignment * alignment);
		}

		// Writes values at byte offsets into a vector it only borrows, so the vector must outlive
		// it. Values go out in the host's byte order.
		class Bytes
		{
		public:
			explicit Bytes(std::vector<std::uint8_t>& out) : _out(out) {}
			template <class T>
			void Put(std::size_t at, T value)
			{
				// Growing fills with zeros, so fields skipped over read as 0.
				if (_out.size() < at + sizeof(T))
					_out.resize(at + sizeof(T));
				std::memcpy(_out.data() + at, &value, sizeof(T));
			}

		private:
			std::vector<std::uint8_t>& _out;
		};
	}

	// `rva` must be where the returned bytes will be mapped, since the data entry holds an
	// absolute RVA; the directories' targets count from the start of the resource.
	std::vector<std::uint8_t> VersionResource(const FileVersion& version, bool dll, std::uint32_t rva)
	{
		// Three directories of one entry each, the data entry, then VS_VERSIONINFO.
		constexpr std::uint32_t kSubdirectory = 0x80000000;
		// A directory is a 16-byte header and one 8-byte entry, so they start at 0, 24 and 48; the
		// 16-byte data entry at 72 ends at 88.
		constexpr std::uint32_t kNames = 24;
		constexpr std::uint32_t kLanguages = 48;
		constexpr std::uint32_t kDataEntry = 72;
		constexpr std::uint32_t kInfo = 88;
		constexpr std::u16string_view kKey = u"VS_VERSION_INFO";
		constexpr std::uint32_t kValue = 40;  // 6 + the key with its NUL, padded to 4
		constexpr std::uint16_t kFixedSize = 52;
		// 40 + 52 = 92 bytes, which makes the whole resource 88 + 92 = 180.
		constexpr std::uint16_t kInfoSize = kValue + kFixedSize;

		std::vector<std::uint8_t> out;
		Bytes bytes{ out };
		const auto directory = [&](std::uint32_t at, std::uint32_t id, std::uint32_t target) {
			bytes.Put<std::uint16_t>(at + 14, 1);  // one id entry
			bytes.Put<std::uint32_t>(at + 16, id);
			bytes.Put<std::uint32_t>(at + 20, target);
		};
		// Type, then name, then language. The high bit marks a target as another directory; the
		// last level leaves it clear to point at the data entry.
		directory(0, kResourceVersion, kSubdirectory | kNames);
		directory(kNames, 1, kSubdirectory | kLanguages);
		directory(kLanguages, 0x409, kDataEntry);
		bytes.Put<std::uint32_t>(kDataEntry, rva + kInfo);
		bytes.Put<std::uint32_t>(kDataEntry + 4, kInfoSize);

		bytes.Put<std::uint16_t>(kInfo, kInfoSize);
		bytes.Put<std::uint16_t>(kInfo + 2, kFixedSize);
		bytes.Put<std::uint16_t>(kInfo + 4, 0);  // binary value
		// The key's NUL and its padding are never written: they are the zeros left when the value
		// is put at offset 40.
		for (std::size_t i = 0; i < kKey.size(); ++i)
			bytes.Put<std::uint16_t>(kInfo + 6 + 2 * i, static_cast<std::uint16_t>(kKey[i]));
		// Version 1.6 packs to 0x00010006.
		const auto ms = [](std::uint16_t high, std::uint16_t low) { return std::uint32_t{ high } << 16 | low; };
		// 13 values of 4 bytes match kFixedSize. The file version and the product version are the
		// same.
		const std::uint32_t fixed[13] = { kFixedFileInfoSignature, 0x10000, ms(version.major, version.minor),
			ms(version.build, version.sub), ms(version.major, version.minor), ms(version.build, version.sub), 0x3F, 0,
			0x40004 /* VOS_NT_WINDOWS32 */, dll ? 2U : 1U /* VFT_DLL, VFT_APP */, 0, 0, 0 };
		for (std::size_t i = 0; i < std::size(fixed); ++i)
			bytes.Put<std::uint32_t>(kInfo + kValue + 4 * i, fixed[i]);
		return out;
	}

	// The sections are checked before anything is laid out, so a bad spec throws
	// std::invalid_argument and yields no bytes.
	std::vector<std::uint8_t> WriteImage(const ImageSpec& spec)
	{
		const auto count = spec.sections.size();
		// 64 + 4 (signature) + 20 (file header) + 240 = 328; each section then takes 40 bytes of
		// table.
		const auto tableAt = kHeadersAt + 4 + 20 + kOptionalHeaderSize;
		const auto headersSize = Align(tableAt + 40 * count, kFileAlignment);
		// The first section can't start below one section alignment, which also keeps every
		// accepted RVA above 0.
		std::uint32_t end = kSectionAlignment;
		for (const auto& section : spec.sections) {
			// The table's name field holds 8 bytes, and a name of exactly 8 has no NUL.
			if (section.name.size() > 8 || section.rva % kSectionAlignment != 0 || section.rva < end)
				throw std::invalid_argument("pe: sections must ascend, page-aligned and apart: " + section.name);
			// The next section must start at or after this one's end, rounded up to the section
			// alignment.
			end = Align(std::uint64_t{ section.rva } + std::max<std::size_t>(section.virtualSize, section.bytes.size()), kSectionAlignment);
		}
		// A size of 0 in the spec means just large enough for the sections.
		const auto sizeOfImage = spec.sizeOfImage != 0 ? spec.sizeOfImage : end;
		if (sizeOfImage < end)
			throw std::invalid_argument("pe: the image is smaller than its sections");

		// Already long enough for the whole section table, which the name copy below relies on.
		std::vector<std::uint8_t> out(headersSize, 0);
		Bytes bytes{ out };
		bytes.Put<std::uint16_t>(0, 0x5A4D);
		bytes.Put<std::uint32_t>(0x3C, kHeadersAt);
		bytes.Put<std::uint32_t>(kHeadersAt, 0x4550);
		const std::size_t file = kHeadersAt + 4;
		bytes.Put<std::uint16_t>(file, kMachineAmd64);
		bytes.Put<std::uint16_t>(file + 2, static_cast<std::uint16_t>(count));
		bytes.Put<std::uint32_t>(file + 4, spec.timeDateStamp);
		bytes.Put<std::uint16_t>(file + 16, static_cast<std::uint16_t>(kOptionalHeaderSize));
		bytes.Put<std::uint16_t>(file + 18,
			static_cast<std::uint16_t>(kExecutableImage | kLargeAddressAware | (spec.dll ? kFileDll : 0)));

		const std::size_t optional = file + 20;
		std::uint32_t codeSize = 0;
		std::uint32_t dataSize = 0;
		std::uint32_t codeBase = 0;
		for (const auto& section : spec.sections) {
			const auto size = Align(section.bytes.size(), kFileAlignment);
			if (section.characteristics & kSectionCode) {
				codeSize += size;
				// 0 can stand for "no code section yet" because no section has that RVA; the first
				// code section wins.
				codeBase = codeBase == 0 ? section.rva : codeBase;
			} else {
				dataSize += size;
			}
		}
		bytes.Put<std::uint16_t>(optional, kMagicPe32Plus);
		bytes.Put<std::uint32_t>(optional + 4, codeSize);
		bytes.Put<std::uint32_t>(optional + 8, dataSize);
		bytes.Put<std::uint32_t>(optional + 20, codeBase);
		bytes.Put<std::uint64_t>(optional + 24, spec.imageBase);
		bytes.Put<std::uint32_t>(optional + 32, kSectionAlignment);
		bytes.Put<std::uint32_t>(optional + 36, kFileAlignment);
		bytes.Put<std::uint16_t>(optional + 40, 6);  // operating system 6.0
		bytes.Put<std::uint16_t>(optional + 48, 6);  // subsystem 6.0
		bytes.Put<std::uint32_t>(optional + 56, sizeOfImage);
		bytes.Put<std::uint32_t>(optional + 60, headersSize);
		bytes.Put<std::uint16_t>(optional + 68, kSubsystemConsole);
		bytes.Put<std::uint16_t>(optional + 70, kHighEntropyDynamicBase);
		// Stack reserve and commit, then heap reserve and commit.
		bytes.Put<std::uint64_t>(optional + 72, 0x100000);
		bytes.Put<std::uint64_t>(optional + 80, 0x1000);
		bytes.Put<std::uint64_t>(optional + 88, 0x100000);
		bytes.Put<std::uint64_t>(optional + 96, 0x1000);
		// The number of data directories; those not filled in below stay zero, meaning absent.
		bytes.Put<std::uint32_t>(optional + 108, 16);
		bytes.Put<std::uint32_t>(optional + 112 + 8 * kDirectoryExport, spec.exports.rva);
		bytes.Put<std::uint32_t>(optional + 112 + 8 * kDirectoryExport + 4, spec.exports.size);
		bytes.Put<std::uint32_t>(optional + 112 + 8 * kDirectoryResource, spec.resources.rva);
		bytes.Put<std::uint32_t>(optional + 112 + 8 * kDirectoryResource + 4, spec.resources.size);

		// The file offset of the next section's bytes. It starts aligned and grows by aligned
		// sizes, so it stays aligned.
		std::uint32_t raw = headersSize;
		for (std::size_t i = 0; i < count; ++i) {
			const auto& section = spec.sections[i];
			const auto at = tableAt + 40 * i;
			// Shorter names are padded by the zeros already there.
			std::memcpy(out.data() + at, section.name.data(), section.name.size());
			const auto stored = Align(section.bytes.size(), kFileAlignment);
			bytes.Put<std::uint32_t>(at + 8, std::max<std::uint32_t>(section.virtualSize, static_cast<std::uint32_t>(section.bytes.size())));
			bytes.Put<std::uint32_t>(at + 12, section.rva);
			bytes.Put<std::uint32_t>(at + 16, stored);
			// A section without bytes has no place in the file, so its offset is 0 and `raw`
			// doesn't move.
			bytes.Put<std::uint32_t>(at + 20, stored != 0 ? raw : 0);
			bytes.Put<std::uint32_t>(at + 36, section.characteristics);
			if (stored == 0)
				continue;
			// The zeros added past the section's own bytes are its padding up to the file
			// alignment.
			out.resize(raw + stored, 0);
			std::copy(section.bytes.begin(), section.bytes.end(), out.begin() + raw);
			raw += stored;
		}
		return out;
	}
}
