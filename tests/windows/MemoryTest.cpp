// The Win32 memory layer: near blocks around this executable, and protected writes over
// pages of each protection, across pages, and where the protection cannot change.
#include <gtest/gtest.h>

#include <cstring>

#include "SKSE/SafeWrite.h"
#include "SKSE/Trampoline.h"
#include "Win32Fixtures.h"
#include "support/Child.h"

namespace
{
	using wintest::Access;

	// The reach of a rel32, a signed 32-bit displacement.
	constexpr std::uintptr_t kTwoGB = 0x8000'0000;

	const std::uint8_t* Bytes(std::uintptr_t address) { return reinterpret_cast<const std::uint8_t*>(address); }

	// Every byte of the block reachable by a rel32 from every byte of the image, and back.
	bool WithinReach(std::uintptr_t begin, std::size_t size)
	{
		// Written as sums, because a difference of unsigned addresses would wrap for a block below
		// the image. For an image at 0x1'4000'0000 of 0x10000 bytes, a block must begin above
		// 0xC001'0000 and end below 0x1'C000'0000.
		const auto base = wintest::OwnBase();
		const auto end = base + wintest::OwnImageSize();
		return begin + kTwoGB > end && begin + size < base + kTwoGB;
	}

	TEST(NearBlock, IsWithinReachExecutableAndApart)
	{
		// One byte, one page, one byte more than the 64 KB allocation granularity, and four times
		// that granularity.
		const std::size_t sizes[] = { 1, 4096, 0x10001, 0x40000 };
		std::uintptr_t previous = 0;
		for (const auto size : sizes) {
			SCOPED_TRACE(size);
			auto* block = static_cast<std::uint8_t*>(SKSE::AllocateNear(wintest::OwnBase(), wintest::OwnImageSize(), size));
			ASSERT_NE(block, nullptr);
			const auto address = reinterpret_cast<std::uintptr_t>(block);
			EXPECT_TRUE(WithinReach(address, size));
			EXPECT_EQ(wintest::AccessOf(address), Access::kReadWriteExecute);
			// Protection is kept per page, so the last byte is asked as well as the first.
			EXPECT_EQ(wintest::AccessOf(address + size - 1), Access::kReadWriteExecute);
			EXPECT_NE(address, previous);
			previous = address;
			// mov eax, 0x2A; ret
			const std::uint8_t code[] = { 0xB8, 0x2A, 0, 0, 0, 0xC3 };
			// The code takes six bytes, so the one-byte block is checked but not run.
			if (size >= sizeof(code)) {
				std::memcpy(block, code, sizeof(code));
				EXPECT_EQ(reinterpret_cast<int (*)()>(block)(), 42);
			}
		}
	}

	TEST(NearBlock, RefusedForZeroBytesAndOutsideTheAddressSpace)
	{
		EXPECT_EQ(SKSE::AllocateNear(wintest::OwnBase(), wintest::OwnImageSize(), 0), nullptr);
		// 2 GB around a place far above the user address space holds no usable byte.
		EXPECT_EQ(SKSE::AllocateNear(0x7FFF'0000'0000'0000, 0x1000, 64), nullptr);
	}

	struct ProtectionCase
	{
		const char* name;
		Access access;
	};

	TEST(SafeWrite, WritesAndRestoresEachProtection)
	{
		const ProtectionCase cases[] = {
			{ "read only", Access::kRead },
			{ "read execute", Access::kReadExecute },
			{ "read write", Access::kReadWrite },
			{ "execute only", Access::kExecute },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			// Pages fills the memory with 0xCC before it sets the protection, which makes any
			// stray write visible.
			const wintest::Pages page{ 4096, c.access };
			const std::uint8_t bytes[] = { 0xE8, 0x01, 0x02, 0x03, 0x04 };
			SKSE::safe_write(page.address() + 100, bytes, sizeof(bytes));
			EXPECT_EQ(wintest::AccessOf(page.address()), c.access);
			// Must come after the protection check above, which it would spoil. The execute-only
			// case may not be readable without it.
			wintest::SetAccess(page.address(), 4096, Access::kRead);  // to look at it
			EXPECT_EQ(std::memcmp(Bytes(page.address() + 100), bytes, sizeof(bytes)), 0);
			// The write covers offsets 100 to 104, so the neighbours at 99 and 105 must still hold
			// the fill.
			EXPECT_EQ(Bytes(page.address() + 99)[0], 0xCC);
			EXPECT_EQ(Bytes(page.address() + 105)[0], 0xCC);
		}
	}

	TEST(SafeWrite, AWriteAcrossTwoPagesRestoresBothProtections)
	{
		const wintest::Pages pages{ 8192, Access::kRead };
		// Two different protections, so that restoring a single saved one over the whole range
		// would fail the test.
		wintest::SetAccess(pages.address() + 4096, 4096, Access::kReadExecute);
		const std::uint8_t bytes[8] = { 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90 };
		// 4092 + 8 = 4100: four bytes fall on each page.
		SKSE::safe_write(pages.address() + 4092, bytes, sizeof(bytes));
		EXPECT_EQ(std::memcmp(Bytes(pages.address() + 4092), bytes, sizeof(bytes)), 0);
		EXPECT_EQ(wintest::AccessOf(pages.address()), Access::kRead);
		EXPECT_EQ(wintest::AccessOf(pages.address() + 4096), Access::kReadExecute);
	}

	TEST(SafeWrite, NothingIsWrittenWhenTheProtectionCannotChange)
	{
		// Declared before the view, so that the view has let go of its file when the folder is
		// destroyed.
		const support::TempDir folder;
		// The view comes from a read-only section, and Windows refuses to make such pages
		// writable.
		const wintest::ReadOnlyView view{ folder.path() / "readonly.bin", 0x5A };
		const std::uint8_t bytes[] = { 1, 2, 3, 4 };
		SKSE::safe_write(view.address() + 8, bytes, sizeof(bytes));
		SKSE::safe_fill(view.address() + 16, 0x90, 4);
		// The targets are bytes 8 to 11 and 16 to 19; the loop covers them and what lies around
		// them.
		for (std::size_t i = 0; i < 32; ++i)
			EXPECT_EQ(Bytes(view.address())[i], 0x5A) << i;
		EXPECT_EQ(wintest::AccessOf(view.address()), Access::kRead);
	}

	TEST(SafeWrite, AnUncommittedTargetIsLeftAlone)
	{
		// Three pages with the middle one taken away leave a usable page on each side of the hole.
		const wintest::Pages pages{ 3 * 4096, Access::kReadWrite };
		const auto hole = pages.address() + 4096;
		wintest::Decommit(hole, 4096);
		const std::uint8_t bytes[] = { 1, 2, 3, 4 };
		// Two bytes would fall in the hole and two on the third page.
		SKSE::safe_write(hole + 4094, bytes, sizeof(bytes));  // straddles into the next page
		SKSE::safe_write(hole - 2, bytes, sizeof(bytes));     // straddles from the previous page
		// Neither half that lies in committed memory may be written: a write is done whole or not
		// at all.
		EXPECT_EQ(Bytes(hole + 4096)[0], 0xCC);
		EXPECT_EQ(Bytes(hole - 1)[0], 0xCC);
		EXPECT_FALSE(wintest::Committed(hole));
		EXPECT_EQ(wintest::AccessOf(hole - 1), Access::kReadWrite);
	}
}
