// The loader's reader of a DLL's version record, over files that are not what they claim: no
// crash, no record read from outside the file, and none from a directory that points nowhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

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
}
