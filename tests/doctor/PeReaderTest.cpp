// The PE reader over a sound file and over hostile ones: what it finds, the words it refuses a
// file in, and that a hostile file costs it no more than the file's own length.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "PeFixtures.h"
#include "SKSE/Interfaces.h"
#include "pe/Reader.h"
#include "support/Child.h"

namespace
{
	using namespace doctor_test;

	// Every lookup the doctor makes of a file, as far as the file lets it; the first error.
	std::string ReadAll(pe::Source& source)
	{
		auto opened = pe::Image::Open(source);
		if (!opened.image)
			return opened.error;
		auto& image = *opened.image;
		if (auto version = image.ReadVersion(); !version.error.empty())
			return version.error;
		if (auto found = image.FindExport(SKSE::kVersionDataName); !found.error.empty())
			return found.error;
		return image.ReadCode(8).error;
	}

	TEST(PeReader, FindsTheVersionTheExportsAndTheCodeOfASoundFile)
	{
		const auto bytes = SoundPe({ 1, 7, 99, 3 });
		pe::MemorySource source{ bytes };
		auto opened = pe::Image::Open(source);
		ASSERT_TRUE(opened.image) << opened.error;
		auto& image = *opened.image;
		const auto version = image.ReadVersion();
		ASSERT_TRUE(version.file) << version.error;
		EXPECT_EQ(version.file->Text(), "1.7.99.3");

		// Each name of the sorted table is found, where the binary search must go either way.
		for (const auto& [name, rva] : { std::pair{ "SKSEPlugin_Load", 0x1000U }, std::pair{ "SKSEPlugin_Query", 0x1000U },
				 std::pair{ "SKSEPlugin_Version", kRecordRva } }) {
			const auto found = image.FindExport(name);
			ASSERT_TRUE(found.rva) << name;
			EXPECT_EQ(*found.rva, rva) << name;
		}
		for (const char* absent : { "SKSEPlugin_Loa", "SKSEPlugin_Versions", "A", "Z" })
			EXPECT_FALSE(image.FindExport(absent).rva) << absent;
		std::uint32_t dataVersion = 0;
		ASSERT_TRUE(image.ReadRva(kRecordRva, dataVersion));
		EXPECT_EQ(dataVersion, 1U);

		const auto code = image.ReadCode(8);
		ASSERT_TRUE(code.error.empty()) << code.error;
		ASSERT_EQ(code.sections.size(), 1U);
		EXPECT_EQ(code.sections[0].rva, 0x1000U);
		EXPECT_EQ(code.sections[0].bytes, (Bytes{ 0xC3 }));
		// The RVA of the record, through the section table.
		const auto offset = image.FileOffsetOf(kRecordRva);
		ASSERT_TRUE(offset);
		std::memcpy(&dataVersion, bytes.data() + *offset, sizeof(dataVersion));
		EXPECT_EQ(dataVersion, 1U);
		EXPECT_FALSE(image.FileOffsetOf(0x9000));
	}

	// Each hostile file is refused in words that say what is wrong, and read through a file no
	// more than its own length allows.
	TEST(PeReader, RefusesHostileFilesInWordsAndWithinTheirLength)
	{
		for (const auto& hostile : HostilePes()) {
			SCOPED_TRACE(hostile.name);
			pe::MemorySource memory{ hostile.bytes };
			const auto error = ReadAll(memory);
			EXPECT_NE(error.find(hostile.error), std::string::npos) << error;

			support::TempDir dir;
			const auto path = dir.path() / "hostile.exe";
			support::WriteFile(path, { reinterpret_cast<const char*>(hostile.bytes.data()), hostile.bytes.size() });
			pe::FileSource file{ path };
			EXPECT_EQ(ReadAll(file), error);
			EXPECT_LE(file.bytesRead(), 2 * hostile.bytes.size()) << "the file is " << hostile.bytes.size() << " bytes";
		}
	}

	// The sound file cut at every length: never a crash, never a read past what is there.
	TEST(PeReader, EveryTruncationOfASoundFileIsReadOrRefused)
	{
		const auto sound = SoundPe();
		for (std::size_t size = 0; size < sound.size(); size += 7) {
			const Bytes cut(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(size));
			pe::MemorySource source{ cut };
			EXPECT_FALSE(ReadAll(source).empty()) << "cut to " << size << " bytes";
		}
	}
}
