// The one classification of runtimes into eras, and everything that follows it: the id column,
// the records' layout, the address library's file, and the agreement of host and module.
#include <gtest/gtest.h>

#include <string>

#include "REL/AddressLibrary.h"
#include "REL/Version.h"
#include "RE/RelocateMember.h"

namespace
{
	struct EraCase
	{
		REL::GameVersion version;
		REL::Era era;
		// True when the selector must answer with its second id, which holds for every era but
		// kSE.
		bool aeIds;
		// The layout changes at 1.6.629, later than the ids, which change at 1.6.0. Runtimes
		// between the two therefore pair the second id with the older layout, and neither value
		// can be derived from the other.
		RE::Layout layout;
		// The prefix turns from version- to versionlib- where the ids change, at 1.6.0; all four
		// parts of the version follow, joined by dashes.
		const char* file;
	};

	TEST(Era, EachRuntimeFallsIntoItsEraAndEverythingFollows)
	{
		using REL::Era;
		using RE::Layout;
		// The rows stand on both sides of each border: 1.5.98 and 1.6.0, 1.6.628 and 1.6.629,
		// 1.6.1179 and 1.7.0. The last two show that later minor and major versions stay in k17
		// rather than falling outside the eras.
		const EraCase cases[] = {
			{ { 1, 4, 15, 0 }, Era::kSE, false, Layout::kPre629, "Data/SKSE/Plugins/version-1-4-15-0.bin" },
			{ { 1, 5, 97, 0 }, Era::kSE, false, Layout::kPre629, "Data/SKSE/Plugins/version-1-5-97-0.bin" },
			// The host's fourth part is the store's type: a 1.5.97 of another store is still SE.
			{ { 1, 5, 97, 1 }, Era::kSE, false, Layout::kPre629, "Data/SKSE/Plugins/version-1-5-97-1.bin" },
			{ { 1, 5, 98, 0 }, Era::kSE, false, Layout::kPre629, "Data/SKSE/Plugins/version-1-5-98-0.bin" },
			{ { 1, 6, 0, 0 }, Era::kAEBefore629, true, Layout::kPre629, "Data/SKSE/Plugins/versionlib-1-6-0-0.bin" },
			{ { 1, 6, 353, 0 }, Era::kAEBefore629, true, Layout::kPre629, "Data/SKSE/Plugins/versionlib-1-6-353-0.bin" },
			{ { 1, 6, 628, 0 }, Era::kAEBefore629, true, Layout::kPre629, "Data/SKSE/Plugins/versionlib-1-6-628-0.bin" },
			{ { 1, 6, 629, 0 }, Era::kAE629, true, Layout::kPost629, "Data/SKSE/Plugins/versionlib-1-6-629-0.bin" },
			{ { 1, 6, 1170, 0 }, Era::kAE629, true, Layout::kPost629, "Data/SKSE/Plugins/versionlib-1-6-1170-0.bin" },
			{ { 1, 6, 1179, 0 }, Era::kAE629, true, Layout::kPost629, "Data/SKSE/Plugins/versionlib-1-6-1179-0.bin" },
			{ { 1, 7, 0, 0 }, Era::k17, true, Layout::kPost629, "Data/SKSE/Plugins/versionlib-1-7-0-0.bin" },
			{ { 1, 7, 99, 0 }, Era::k17, true, Layout::kPost629, "Data/SKSE/Plugins/versionlib-1-7-99-0.bin" },
			{ { 1, 8, 1, 0 }, Era::k17, true, Layout::kPost629, "Data/SKSE/Plugins/versionlib-1-8-1-0.bin" },
			{ { 2, 0, 0, 0 }, Era::k17, true, Layout::kPost629, "Data/SKSE/Plugins/versionlib-2-0-0-0.bin" },
		};
		// The first id is for kSE and the second for the later eras; they differ, so a swapped
		// column fails on every row.
		constexpr REL::RuntimeSelector kIds{ 514178, 400327 };
		for (const auto& c : cases) {
			SCOPED_TRACE(c.version.Joined('.'));
			EXPECT_EQ(REL::EraOf(c.version), c.era);
			EXPECT_EQ(kIds.Id(c.version), c.aeIds ? 400327u : 514178u);
			EXPECT_EQ(RE::LayoutOf(c.version), c.layout);
			EXPECT_EQ(REL::AddressLibraryPath(c.version), c.file);
		}
	}

	TEST(Era, ASelectorKeepsEachColumnsIdAndByteOffset)
	{
		// Each column is an id with its own byte offset, and the two must be chosen together:
		// 1.5.97 gives 36016 + 2342, 1.7.104 gives 36991 + 2621. An id paired with the other
		// column's offset would name a different place.
		constexpr REL::RuntimeSelector kSite{ { 36016, 2342 }, { 36991, 2621 } };
		EXPECT_EQ(kSite.Select({ 1, 5, 97, 0 }).id, 36016u);
		EXPECT_EQ(kSite.Select({ 1, 5, 97, 0 }).offset, 2342);
		EXPECT_EQ(kSite.Select({ 1, 7, 104, 0 }).id, 36991u);
		EXPECT_EQ(kSite.Select({ 1, 7, 104, 0 }).offset, 2621);
		// Ids alone have no byte offset.
		constexpr REL::RuntimeSelector kIds{ 67819, 69161 };
		EXPECT_EQ(kIds.Select({ 1, 6, 1170, 0 }).offset, 0);
	}

	TEST(Era, OnlyRuntimesFrom1597AreSupportedAndOnlyThosePast17104AreUnknown)
	{
		struct Case
		{
			REL::GameVersion version;
			bool supported;
			// Independent of `supported`: 1.7.105 is past the known runtimes and still supported,
			// so being newer is no refusal.
			bool newerThanKnown;
		};
		const Case cases[] = {
			{ { 1, 4, 15, 0 }, false, false },
			{ { 1, 5, 80, 0 }, false, false },
			{ { 1, 5, 96, 9 }, false, false },
			{ { 1, 5, 97, 0 }, true, false },
			{ { 1, 6, 1179, 1 }, true, false },
			{ { 1, 7, 104, 0 }, true, false },
			{ { 1, 7, 104, 2 }, true, false },  // the store's type is not a newer game
			{ { 1, 7, 105, 0 }, true, true },
			{ { 1, 8, 0, 0 }, true, true },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.version.Joined('.'));
			EXPECT_EQ(REL::IsSupported(c.version), c.supported);
			EXPECT_EQ(REL::IsNewerThanKnown(c.version), c.newerThanKnown);
		}
	}

	TEST(Era, HostAndModuleAgreeOnMajorMinorAndBuildOnly)
	{
		struct Case
		{
			REL::GameVersion host;
			REL::GameVersion module;
			bool same;
		};
		// The three refused pairs after the matching ones differ in a single part each, first the
		// build, then the minor, then the major, so a comparison that left out any one of them
		// would fail on its row.
		const Case cases[] = {
			{ { 1, 6, 1170, 0 }, { 1, 6, 1170, 0 }, true },
			{ { 1, 6, 1179, 1 }, { 1, 6, 1179, 0 }, true },  // GOG: the host reports the runtime type
			{ { 1, 6, 1170, 0 }, { 1, 6, 1179, 0 }, false },
			{ { 1, 6, 1170, 0 }, { 1, 7, 1170, 0 }, false },
			{ { 1, 5, 97, 0 }, { 2, 5, 97, 0 }, false },
			{ { 0, 0, 0, 0 }, { 1, 6, 1170, 0 }, false },  // the editor reports no runtime
		};
		for (const auto& c : cases)
			EXPECT_EQ(REL::SameRuntime(c.host, c.module), c.same) << c.host.Joined('.') << " / " << c.module.Joined('.');
	}
}
