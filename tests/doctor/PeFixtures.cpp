// The sound PE file and the hostile ones made from it.
#include "PeFixtures.h"

#include <cstring>

#include "pe/Writer.h"

namespace doctor_test
{
	namespace
	{
		// Field offsets below are added to this, 40 bytes per section header. If the writer's
		// headers change size, the edits land on the wrong fields.
		constexpr std::uint32_t kSectionTable = 0x148;  // the writer's: 0x40 + 4 + 20 + 240

		// Overwrites in place without a bounds check. T is spelled out by the callers because it
		// fixes how many bytes change, which a plain literal would not.
		template <class T>
		void Put(Bytes& bytes, std::size_t at, T value)
		{
			std::memcpy(bytes.data() + at, &value, sizeof(T));
		}

		// Sections count from 0 and the raw file offset sits 20 bytes into a header, so section 1
		// is read at 0x148 + 40 + 20 = 0x184.
		std::uint32_t RawOf(const Bytes& bytes, std::size_t section)
		{
			std::uint32_t raw = 0;
			std::memcpy(&raw, bytes.data() + kSectionTable + 40 * section + 20, sizeof(raw));
			return raw;
		}

		// The export directory, its tables, the names and the record, at 0x2000.
		Bytes Exports()
		{
			// The record runs from 0x100 to the end, 0x350 bytes.
			Bytes bytes(0x450, 0);
			// The names stay in sorted order because the reader finds them by binary search.
			const char* names[] = { "SKSEPlugin_Load", "SKSEPlugin_Query", "SKSEPlugin_Version" };
			const std::uint32_t functions[] = { 0x1000, 0x1000, kRecordRva };
			// Each gap must hold its name and the final zero: "SKSEPlugin_Query" takes 17 bytes
			// from 0x2060 and ends before 0x2078.
			const std::uint32_t nameAt[] = { 0x2050, 0x2060, 0x2078 };
			Put<std::uint32_t>(bytes, 20, 3);
			Put<std::uint32_t>(bytes, 24, 3);
			Put<std::uint32_t>(bytes, 28, 0x2028);
			Put<std::uint32_t>(bytes, 32, 0x2034);
			Put<std::uint32_t>(bytes, 36, 0x2040);
			for (std::uint16_t i = 0; i < 3; ++i) {
				Put<std::uint32_t>(bytes, 0x28U + 4U * i, functions[i]);
				Put<std::uint32_t>(bytes, 0x34U + 4U * i, nameAt[i]);
				Put<std::uint16_t>(bytes, 0x40U + 2U * i, i);
				std::memcpy(bytes.data() + (nameAt[i] - 0x2000), names[i], std::strlen(names[i]) + 1);
			}
			Put<std::uint32_t>(bytes, kRecordRva - 0x2000, 1);  // the record's dataVersion
			return bytes;
		}
	}

	Bytes SoundPe(const pe::FileVersion& version)
	{
		pe::ImageSpec spec;
		spec.dll = true;
		spec.sections.push_back({ ".text", 0x1000, 1, { 0xC3 }, pe::kSectionCode | pe::kSectionExecute | pe::kSectionRead });
		spec.sections.push_back({ ".rdata", 0x2000, 0x450, Exports(), pe::kSectionData | pe::kSectionRead });
		// The address must match the section's below, since a resource data entry holds an RVA.
		const auto resource = pe::VersionResource(version, true, 0x3000);
		spec.sections.push_back(
			{ ".rsrc", 0x3000, static_cast<std::uint32_t>(resource.size()), resource, pe::kSectionData | pe::kSectionRead });
		// The size covers the directory alone. An export whose RVA falls inside this range counts
		// as a forwarder, so the record at 0x2100 must stay outside it.
		spec.exports = { 0x2000, 0x28 };
		spec.resources = { 0x3000, static_cast<std::uint32_t>(resource.size()) };
		return pe::WriteImage(spec);
	}

	std::vector<Hostile> HostilePes()
	{
		const auto sound = SoundPe();
		const auto rdata = RawOf(sound, 1);
		const auto rsrc = RawOf(sound, 2);
		std::vector<Hostile> files;
		// Every case starts from a fresh copy of the sound file, so changes never add up.
		const auto add = [&](std::string name, std::string error, auto change) {
			auto bytes = sound;
			change(bytes);
			files.push_back({ std::move(name), std::move(bytes), std::move(error) });
		};
		add("no MZ header", "no MZ header", [](Bytes& b) { Put<std::uint16_t>(b, 0, 0); });
		add("PE header past the end", "no PE header", [](Bytes& b) { Put<std::uint32_t>(b, 0x3C, 0x7FFFFFF0); });
		add("a 32-bit program", "not a 64-bit x86 program", [](Bytes& b) { Put<std::uint16_t>(b, 0x44, 0x14C); });
		add("65535 sections", "its 65535 section headers lie beyond the end of the file", [](Bytes& b) { Put<std::uint16_t>(b, 0x46, 0xFFFF); });
		// 96 headers end at 0x148 + 96 * 40 = 4168, so this case needs a sound file shorter than
		// that.
		add("96 section headers past the end", "its 96 section headers lie beyond the end of the file",
			[](Bytes& b) { Put<std::uint16_t>(b, 0x46, 96); });
		add("truncated", "its section .rsrc lies beyond the end of the file", [&](Bytes& b) { b.resize(rsrc + 0x80); });
		// The high bit marks a subdirectory and the rest is its offset, so the second level points
		// back to the root at 0.
		add("resource loop", "its resource directories form a loop",
			[&](Bytes& b) { Put<std::uint32_t>(b, rsrc + 44, 0x80000000U); });
		// Offset 72 holds the data entry, which is now read as a fourth directory.
		add("resource tree 4 levels deep", "its resource directories go deeper than 3 levels",
			[&](Bytes& b) { Put<std::uint32_t>(b, rsrc + 68, 0x80000000U | 72U); });
		add("65535 resource entries", "claims 65535 entries, more than the file holds",
			[&](Bytes& b) { Put<std::uint16_t>(b, rsrc + 14, 0xFFFF); });
		// The expected words carry the number the reader reports, 65535, not the one written here.
		add("a version resource of 4 GB", "its version resource claims 65535 bytes, more than the file holds",
			[&](Bytes& b) { Put<std::uint32_t>(b, rsrc + 76, 0xFFFFFFFFU); });
		add("4294967295 export names", "its export table claims 4294967295 names, more than the file holds",
			[&](Bytes& b) { Put<std::uint32_t>(b, rdata + 24, 0xFFFFFFFFU); });
		// .text made to span the whole file, and .rdata executable: code read twice over.
		add("overlapping code sections", "its code sections claim more bytes than the file holds", [&](Bytes& b) {
			// Each section alone still fits the file; only the sum of the two is too large.
			Put<std::uint32_t>(b, kSectionTable + 8, static_cast<std::uint32_t>(b.size()));
			Put<std::uint32_t>(b, kSectionTable + 16, static_cast<std::uint32_t>(b.size()));
			Put<std::uint32_t>(b, kSectionTable + 20, 0);
			Put<std::uint32_t>(b, kSectionTable + 40 + 36, pe::kSectionCode | pe::kSectionExecute | pe::kSectionRead);
		});
		return files;
	}
}
