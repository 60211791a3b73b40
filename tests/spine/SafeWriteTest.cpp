// Protected writes: they change bytes of read-only code, restore the protection, and write
// nothing where the protection cannot change.
#include <gtest/gtest.h>

#include <cstring>

#include "SKSE/SafeWrite.h"
#include "support/Child.h"
#include "support/FakeModule.h"

namespace
{
	const std::uint8_t* Bytes(std::uintptr_t address) { return reinterpret_cast<const std::uint8_t*>(address); }

	// One row of the protection table: the rights a page starts with, and the text those same
	// rights must read as after the write.
	struct ProtectionCase
	{
		const char* name;
		bool readable, writable, executable;
		// In the style of Linux's /proc maps: read, write, execute, then p for a private mapping
		// or s for a shared one.
		const char* letters;
	};

	TEST(SafeWrite, WritesAndRestoresEachProtection)
	{
		const ProtectionCase cases[] = {
			{ "read only", true, false, false, "r--p" },
			{ "read execute", true, false, true, "r-xp" },
			{ "read write", true, true, false, "rw-p" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			const support::Pages page{ 4096, c.readable, c.writable, c.executable };
			const std::uint8_t bytes[] = { 0xE8, 0x01, 0x02, 0x03, 0x04 };
			SKSE::safe_write(page.address() + 100, bytes, sizeof(bytes));
			EXPECT_EQ(std::memcmp(Bytes(page.address() + 100), bytes, sizeof(bytes)), 0);
			// The five bytes fill offsets 100 to 104, so 99 and 105 are the nearest neighbours and
			// must keep the page's 0xCC.
			EXPECT_EQ(Bytes(page.address() + 99)[0], 0xCC);
			EXPECT_EQ(Bytes(page.address() + 105)[0], 0xCC);
			EXPECT_EQ(support::PageProtection(page.address()), c.letters);
		}
	}

	TEST(SafeWrite, AWriteAcrossTwoPagesRestoresBothProtections)
	{
		const support::Pages pages{ 8192, true, false, false };
		// The two pages must differ: if one saved protection were put back over the whole range,
		// one of the last two checks would fail.
		support::SetProtection(pages.address() + 4096, 4096, true, false, true);
		const std::uint8_t bytes[8] = { 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90 };
		// 4092 + 8 = 4100, so four bytes land on each page.
		SKSE::safe_write(pages.address() + 4092, bytes, sizeof(bytes));
		EXPECT_EQ(std::memcmp(Bytes(pages.address() + 4092), bytes, sizeof(bytes)), 0);
		EXPECT_EQ(support::PageProtection(pages.address()), "r--p");
		EXPECT_EQ(support::PageProtection(pages.address() + 4096), "r-xp");
	}

	TEST(SafeWrite, FillSetsEveryByte)
	{
		const support::Pages page{ 4096, true, false, true };
		SKSE::safe_fill(page.address() + 10, 0x90, 6);
		for (std::size_t i = 0; i < 6; ++i)
			EXPECT_EQ(Bytes(page.address() + 10)[i], 0x90) << i;
		// The fill covers offsets 10 to 15; 16 is the first byte past it.
		EXPECT_EQ(Bytes(page.address() + 16)[0], 0xCC);
		EXPECT_EQ(support::PageProtection(page.address()), "r-xp");
	}

	TEST(SafeWrite, NothingIsWrittenWhenTheProtectionCannotChange)
	{
		support::TempDir folder;
		// A shared view of a file opened read-only can never be made writable.
		const support::ReadOnlyFilePage page{ folder.path(), 0x5A };
		const std::uint8_t bytes[] = { 1, 2, 3, 4 };
		SKSE::safe_write(page.address() + 8, bytes, sizeof(bytes));
		SKSE::safe_fill(page.address() + 16, 0x90, 4);
		// The first 32 bytes take in both targets, 8 to 11 and 16 to 19, and the gaps around them.
		for (std::size_t i = 0; i < 32; ++i)
			EXPECT_EQ(Bytes(page.address())[i], 0x5A) << i;
		EXPECT_EQ(support::PageProtection(page.address()), "r--s");
		// The view is shared, so a stray write could reach the file as well as memory.
		EXPECT_EQ(support::ReadFile(folder.path() / "readonly-page.bin"), std::string(page.size(), '\x5A'));
	}

	TEST(SafeWrite, AnUnmappedTargetIsLeftAlone)
	{
		// The middle page of three, unmapped, so nothing else can move in while we look.
		const support::Pages pages{ 3 * 4096, true, true, false };
		const auto hole = pages.address() + 4096;
		support::Unmap(hole, 4096);
		const std::uint8_t bytes[] = { 1, 2, 3, 4 };
		// Two bytes fall in the hole and two on the third page, where a partial write would show
		// at hole + 4096.
		SKSE::safe_write(hole + 4094, bytes, sizeof(bytes));  // straddles into the next page
		// Here the first two bytes are writable, so a copy that stopped only at the hole would
		// already have changed hole - 1.
		SKSE::safe_write(hole - 2, bytes, sizeof(bytes));     // straddles from the previous page
		EXPECT_EQ(Bytes(hole + 4096)[0], 0xCC);
		EXPECT_EQ(Bytes(hole - 1)[0], 0xCC);
		EXPECT_EQ(support::PageProtection(hole), "");
	}
}
