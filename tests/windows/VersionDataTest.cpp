// The loader's reader of a DLL's version record, over files that are not what they claim: no
// crash, no record read from outside the file, and none from a directory that points nowhere.
#include <gtest/gtest.h>

#include <windows.h>  // the PE file's records
#undef near
#undef far

#include <cstdint>
#include <cstring>
#include <string>

#include "../spine/HostileLibraries.h"
#include "host/Plugin.h"
#include "support/Child.h"

namespace
{
	std::filesystem::path Fixture(const char* name)
	{
		return std::filesystem::path{ TARSIVEL_FIXTURE_DIR } / (std::string{ name } + ".dll");
	}

	std::uint32_t ReadU32(const std::string& bytes, std::size_t at)
	{
		std::uint32_t value = 0;
		std::memcpy(&value, bytes.data() + at, sizeof value);
		return value;
	}

	TEST(VersionDataReader, TrustsNothingInTheFile)
	{
		support::TempDir dir;
		const auto good = support::ReadFile(Fixture("good"));
		ASSERT_GT(good.size(), 4096u);
		const auto write = [&](const std::string& name, const std::string& bytes) {
			const auto path = dir.path() / name;
			support::WriteFile(path, bytes);
			return host::ReadVersionData(path);
		};
		EXPECT_FALSE(write("empty.dll", "").readable);
		EXPECT_FALSE(write("text.dll", "not a library at all").readable);
		EXPECT_FALSE(write("dos-only.dll", good.substr(0, 64)).readable);
		EXPECT_FALSE(host::ReadVersionData(dir.path() / "missing.dll").readable);
		const auto whole = write("whole.dll", good);
		ASSERT_TRUE(whole.data);
		EXPECT_STREQ(whole.data->pluginName, "Fixture");
		EXPECT_FALSE(write("no-record.dll", support::ReadFile(Fixture("no-record"))).data);
		// Cut anywhere: never a crash, and never a record read from outside the file. The headers
		// come first in a PE file, so a cut after the record's bytes still holds the record.
		for (const std::size_t size : { std::size_t{ 512 }, std::size_t{ 4096 }, good.size() / 4, good.size() / 2, good.size() - 1 }) {
			const auto read = write("cut.dll", good.substr(0, size));
			if (read.readable && read.data) {
				EXPECT_EQ(std::memcmp(&*read.data, &*whole.data, sizeof(*read.data)), 0) << size;
			}
		}
		EXPECT_FALSE(write("headers.dll", good.substr(0, 1024)).data);
		// The export directory moved past every section.
		auto moved = good;
		const auto exportDirectory = ReadU32(good, 0x3C) + 4 + 20 + 112;  // PE header, file header, DataDirectory[0]
		const std::uint32_t far = 0x7FFF0000;
		std::memcpy(moved.data() + exportDirectory, &far, sizeof far);
		const auto read = write("moved.dll", moved);
		EXPECT_TRUE(read.readable);
		EXPECT_FALSE(read.data);
	}

	// A hostile DLL of `sections` sections, the first of which holds, at its start, an export
	// directory claiming `names` names, and as many of them as `stored` (each naming "A").
	std::string HostileDll(std::uint16_t sections, std::uint32_t names, std::uint32_t stored)
	{
		constexpr std::uint32_t kBase = 0x1000;
		const std::size_t headers = 0x40 + 4 + sizeof(IMAGE_FILE_HEADER) + sizeof(IMAGE_OPTIONAL_HEADER64) +
		                            std::size_t{ sections } * sizeof(IMAGE_SECTION_HEADER);
		const std::size_t raw = (headers + 0x1FF) & ~std::size_t{ 0x1FF };
		const std::uint32_t namesAt = kBase + sizeof(IMAGE_EXPORT_DIRECTORY);
		const std::uint32_t ordinalsAt = namesAt + 4 * stored;
		const std::uint32_t nameAt = ordinalsAt + 2 * stored;
		const std::uint32_t length = nameAt + 2 - kBase;
		std::string bytes(raw + length, '\0');
		auto put = [&](std::size_t at, const auto& value) { std::memcpy(bytes.data() + at, &value, sizeof value); };

		IMAGE_DOS_HEADER dos{};
		dos.e_magic = IMAGE_DOS_SIGNATURE;
		dos.e_lfanew = 0x40;
		put(0, dos);
		put(0x40, DWORD{ IMAGE_NT_SIGNATURE });
		IMAGE_FILE_HEADER file{};
		file.Machine = IMAGE_FILE_MACHINE_AMD64;
		file.NumberOfSections = sections;
		file.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER64);
		put(0x44, file);
		IMAGE_OPTIONAL_HEADER64 optional{};
		optional.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
		optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
		optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT] = { kBase, sizeof(IMAGE_EXPORT_DIRECTORY) };
		put(0x44 + sizeof file, optional);
		for (std::uint32_t i = 0; i < sections; ++i) {
			IMAGE_SECTION_HEADER section{};
			section.VirtualAddress = kBase + i * 0x10000;
			section.Misc.VirtualSize = i == 0 ? 0xFFFF : 0x1000;
			section.SizeOfRawData = i == 0 ? length : 0;
			section.PointerToRawData = static_cast<DWORD>(raw);
			put(0x44 + sizeof file + sizeof optional + i * sizeof section, section);
		}
		IMAGE_EXPORT_DIRECTORY directory{};
		directory.NumberOfFunctions = 1;
		directory.NumberOfNames = names;
		directory.AddressOfNames = namesAt;
		directory.AddressOfNameOrdinals = ordinalsAt;
		directory.AddressOfFunctions = nameAt;
		put(raw, directory);
		for (std::uint32_t i = 0; i < stored; ++i)
			put(raw + namesAt - kBase + 4 * i, nameAt);
		bytes[raw + nameAt - kBase] = 'A';
		return bytes;
	}

	// Export tables that claim more names than the file holds end at once with what is wrong;
	// one that holds them is searched as the system's loader searches it, in a few reads. Each
	// once took minutes, name by name through every section.
	TEST(VersionDataReader, ItsCostIsBoundedByTheFile)
	{
		const hostile::Library cases[] = {
			{ "1 KB claiming 4 billion names", HostileDll(1, 0xFFFFFFFF, 4), false,
				"its export table claims 4294967295 names, more than the file holds", 4096 },
			{ "65 535 sections claiming a million names", HostileDll(65535, 1'000'000, 4), false,
				"claims 1000000 names, more than the file holds", 65535 * sizeof(IMAGE_SECTION_HEADER) + 4096 },
			{ "a million names it holds, none the record's", HostileDll(1, 1'000'000, 1'000'000), true, "", 4096 },
			{ "section headers past the end", HostileDll(8, 1, 1).substr(0, 0x200), false,
				"section headers lie beyond the end of the file", 4096 },
		};
		hostile::ExpectEachEndsWithinItsBytes(cases, "hostile.dll");
	}
}
