// The module image and the address data, as docs/ARCHITECTURE.md lays them out, and the four hook
// sites at their entries and byte offsets, for every runtime the game can be.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "GameTest.h"
#include "RE/Offsets.h"
#include "sim/AddressData.h"
#include "sim/Runtimes.h"

namespace
{
	using namespace gametest;

	// One line of /proc/self/maps. The range is half open, [begin, end), so two regions that touch
	// have the end of one equal to the begin of the next.
	struct MapsRegion
	{
		std::uintptr_t begin;
		std::uintptr_t end;
		std::string protection;
		std::string path;
	};

	// Gives the regions in the order of the maps file, which Linux lists by rising address; the
	// callers' indexes 0, 1 and 2 rest on that. The name must match whole, including the "
	// (deleted)" the kernel adds to a memory file's name.
	std::vector<MapsRegion> RegionsNamed(const std::string& path)
	{
		std::vector<MapsRegion> regions;
		std::ifstream maps{ "/proc/self/maps" };
		for (std::string line; std::getline(maps, line);) {
			std::istringstream in{ line };
			std::string range, protection, offset, device, inode, name;
			in >> range >> protection >> offset >> device >> inode;
			// The rest of the line is taken whole because the name holds a space, at which >>
			// would stop. A mapping without a name leaves it empty.
			std::getline(in >> std::ws, name);
			if (name != path)
				continue;
			// The range is two hexadecimal numbers without a 0x prefix: "1000-3000" has its dash
			// at 4 and gives 0x1000 and 0x3000.
			const auto dash = range.find('-');
			regions.push_back({ std::stoull(range.substr(0, dash), nullptr, 16), std::stoull(range.substr(dash + 1), nullptr, 16),
				protection, name });
		}
		return regions;
	}

	class ImageTest : public ::testing::TestWithParam<REL::GameVersion>
	{
	};

	TEST_P(ImageTest, HeaderAndMappingAreWhatTheLoaderLooksFor)
	{
		auto& game = Boot(GetParam());
		const auto base = game.ModuleBase();
		EXPECT_EQ(Bytes(base, 8), (std::vector<std::uint8_t>{ 'T', 'S', 'V', 'G', 'A', 'M', 'E', 0 }));
		const auto& v = GetParam();
		EXPECT_EQ(Read<std::uint16_t>(base + 8), v.major);
		EXPECT_EQ(Read<std::uint16_t>(base + 10), v.minor);
		EXPECT_EQ(Read<std::uint16_t>(base + 12), v.build);
		EXPECT_EQ(Read<std::uint16_t>(base + 14), 0) << "the store's type is the host's, not the file's";
		EXPECT_EQ(Read<std::uint32_t>(base + 16), game.ModuleSize());

		// One unbroken stretch of the memory file: header read only, code executable, data writable.
		const auto regions = RegionsNamed("/memfd:SkyrimSE.exe (deleted)");
		ASSERT_EQ(regions.size(), 3U);
		EXPECT_EQ(regions[0].begin, base);
		EXPECT_EQ(regions[0].protection, "r--s");
		EXPECT_EQ(regions[1].begin, regions[0].end);
		EXPECT_EQ(regions[1].protection, "r-xs");
		EXPECT_EQ(regions[2].begin, regions[1].end);
		EXPECT_EQ(regions[2].protection, "rw-s");
		EXPECT_EQ(regions[2].end, base + game.ModuleSize());
		// The header's code is the executable stretch.
		EXPECT_EQ(base + Read<std::uint32_t>(base + 20), regions[1].begin);
		EXPECT_EQ(Read<std::uint32_t>(base + 24), regions[1].end - regions[1].begin);
	}

	// What each runtime's script extender reports and which address library its game ships:
	// a runtime added to the game's list needs its row here.
	struct RuntimeFacts
	{
		REL::GameVersion runtime;
		std::uint32_t packed;
		std::int32_t format;
		const char* file;
	};
	constexpr RuntimeFacts kRuntimeFacts[] = {
		{ { 1, 5, 97, 0 }, 0x01050610, 1, "version-1-5-97-0.bin" },
		{ { 1, 6, 353, 0 }, 0x01061610, 2, "versionlib-1-6-353-0.bin" },
		{ { 1, 6, 1170, 0 }, 0x01064920, 2, "versionlib-1-6-1170-0.bin" },
		{ { 1, 6, 1179, 1 }, 0x010649B1, 2, "versionlib-1-6-1179-0.bin" },  // GOG
		{ { 1, 7, 99, 0 }, 0x01070630, 5, "versionlib-1-7-99-0.bin" },
		{ { 1, 7, 104, 0 }, 0x01070680, 5, "versionlib-1-7-104-0.bin" },
	};

	const RuntimeFacts& RuntimeOf(const REL::GameVersion& version)
	{
		for (const auto& facts : kRuntimeFacts)
			if (facts.runtime == version)
				return facts;
		throw std::logic_error("no facts for " + support::RuntimeName(version));
	}

	// The header fields both file layouts share, read from the bytes as the file lays them out.
	struct FileHeader
	{
		std::uint32_t format;
		std::uint32_t version[4];
		std::string name;
		std::uint32_t pointerSize;
		std::uint32_t count;
	};

	// In format 5 the name is a fixed field of 64 bytes, so what follows it stands at fixed
	// offsets. In the other layout the name has a length before it and shifts the rest: with the
	// 12 letters of "SkyrimSE.exe" the pointer size is at 0x24 and the count at 0x28. No offset is
	// checked here, so the caller must make sure that the bytes are there.
	FileHeader ReadHeader(const std::string& bytes)
	{
		const auto at = [&](std::size_t offset) {
			std::uint32_t value = 0;
			// Copied rather than read through a cast pointer, since a name of odd length leaves
			// the later fields unaligned.
			std::memcpy(&value, bytes.data() + offset, 4);
			return value;
		};
		FileHeader header{ at(0), { at(4), at(8), at(12), at(16) }, {}, 0, 0 };
		if (header.format == 5) {
			header.name = bytes.substr(0x14, 64);
			// Cuts the padding off at the first NUL. The field has to hold one: without it find
			// gives npos and resize throws.
			header.name.resize(header.name.find('\0'));
			header.pointerSize = at(0x54);
			// The four bytes between the pointer size and the count, at 0x58, are skipped.
			header.count = at(0x5C);
		} else {
			const auto nameLength = at(0x14);
			header.name = bytes.substr(0x18, nameLength);
			header.pointerSize = at(0x18 + nameLength);
			header.count = at(0x1C + nameLength);
		}
		return header;
	}

	// Every published id: the delta-encoded files are decoded by the kit's reader in the spine
	// tests; here the dense table, which needs no decoder, is read slot by slot.
	TEST_P(ImageTest, AddressFileNamesEveryFunctionGlobalAndSiteOfTheRunningColumn)
	{
		auto& game = Boot(GetParam());
		const auto dir = TempDir("tarsivel-image");
		const auto path = game.WriteAddressData(dir);
		const auto& runtime = RuntimeOf(GetParam());
		const auto& v = GetParam();
		EXPECT_EQ(path, dir / "Data/SKSE/Plugins" / runtime.file);
		EXPECT_EQ(sim::AddressFileName(v), runtime.file);
		EXPECT_EQ(sim::AddressFormatOf(v), runtime.format);
		EXPECT_EQ(v.Pack(), runtime.packed);

		const auto bytes = FileBytes(path);
		ASSERT_GE(bytes.size(), 0x60U);
		const auto header = ReadHeader(bytes);
		EXPECT_EQ(header.format, static_cast<std::uint32_t>(runtime.format));
		// The executable's own version: the store's type is not part of it.
		EXPECT_EQ(std::vector<std::uint32_t>(std::begin(header.version), std::end(header.version)),
			(std::vector<std::uint32_t>{ v.major, v.minor, v.build, 0 }));
		EXPECT_EQ(header.name, "SkyrimSE.exe");
		EXPECT_EQ(header.pointerSize, 8U);

		const auto published = game.AddressEntries();
		std::map<std::uint64_t, std::uint64_t> entries(published.begin(), published.end());
		if (header.format == 5) {
			ASSERT_EQ(bytes.size(), 0x60 + 4 * std::size_t{ header.count });
			EXPECT_EQ(header.count, entries.rbegin()->first + 1) << "the table ends at the highest id";
			// Every published id at its offset, and no other slot filled.
			const auto slot = [&](std::uint64_t id) {
				std::uint32_t offset = 0;
				std::memcpy(&offset, bytes.data() + 0x60 + 4 * id, 4);
				return offset;
			};
			for (const auto& [id, offset] : entries)
				EXPECT_EQ(slot(id), offset) << id;
			std::size_t present = 0;
			for (std::uint32_t id = 0; id < header.count; ++id)
				present += slot(id) != 0;
			EXPECT_EQ(present, entries.size());
		} else {
			EXPECT_EQ(header.count, entries.size());
		}
		for (const auto& [id, offset] : entries)
			EXPECT_LT(offset, game.ModuleSize()) << id;

		const bool newer = REL::EraOf(v) != REL::Era::kSE;
		const auto column = [&](REL::RuntimeSelector ids) { return ids.Id(v); };
		// Each function entry is a 14-byte absolute jump: FF 25 00000000 and the address.
		for (const std::uint64_t id : { column(RE::Offset::kBSFixedStringCtor), column(RE::Offset::kMemoryManagerAllocate),
				 column(RE::Offset::kLookupReferenceByHandle), column(RE::Offset::kReferenceGetDisplayFullName),
				 column(RE::Offset::kConditionIsTrue), column(RE::Offset::kBSReadWriteLockLockForRead),
				 column(RE::Offset::kGFxObjectAddRef), column(RE::Offset::kConsoleLogVPrint),
				 column(RE::Offset::kWorldPtToScreenPt3) }) {
			ASSERT_TRUE(entries.contains(id)) << id;
			const auto slot = game.ModuleBase() + entries[id];
			EXPECT_EQ(Bytes(slot, 6), (std::vector<std::uint8_t>{ 0xFF, 0x25, 0, 0, 0, 0 })) << id;
			EXPECT_NE(Read<std::uint64_t>(slot + 6), 0U) << id;
		}
		for (const std::uint64_t id : { column(RE::Offset::kUISingleton), column(RE::Offset::kPlayerCharacterSingleton),
				 column(RE::Offset::kPlayerCameraSingleton), column(RE::Offset::kConsoleLogSingleton),
				 column(RE::Offset::kAllFormsByEditorID) })
			EXPECT_NE(Read<std::uint64_t>(game.ModuleBase() + entries.at(id)), 0U) << "global slot " << id;
		EXPECT_EQ(Read<std::uintptr_t>(game.ModuleBase() + entries.at(column(RE::Offset::kPlayerCharacterSingleton))),
			reinterpret_cast<std::uintptr_t>(sim::Player()));

		// Only the running column: the other runtime's ids are absent.
		for (const auto& ids : { RE::Offset::kWorldToCameraMatrix, RE::Offset::kUISingleton, RE::Offset::kBSFixedStringCtor,
				 RE::Offset::kAllFormsByEditorIDLock, RE::Offset::kGFxArrayPushBack, RE::Offset::kConsoleLogVPrint }) {
			EXPECT_EQ(entries.contains(ids.ae.id), newer) << ids.ae.id;
			EXPECT_EQ(entries.contains(ids.se.id), !newer) << ids.se.id;
		}
		for (const std::uint64_t id : { 44014U, 37690U, 44204U, 36991U })
			EXPECT_EQ(entries.contains(id), newer) << id;
		for (const std::uint64_t id : { 42842U, 36682U, 43013U, 36016U })
			EXPECT_EQ(entries.contains(id), !newer) << id;
	}

	// A hook site as the id of the function around it and the byte offset of the instruction from
	// that function's entry, for the older (se) and the newer (ae) column.
	struct SiteCase
	{
		sim::Site site;
		std::uint64_t seId;
		std::size_t seOffset;
		std::uint64_t aeId;
		std::size_t aeOffset;
	};

	TEST_P(ImageTest, SitesHoldTheirInstructionsAtEntryPlusOffset)
	{
		auto& game = Boot(GetParam());
		const bool newer = REL::EraOf(GetParam()) != REL::Era::kSE;
		const SiteCase cases[] = {
			{ sim::Site::kDamage, 42842, 1609, 44014, 1581 },
			{ sim::Site::kImpactData, 36682, 852, 37690, 943 },
			{ sim::Site::kProjectileImpact, 43013, 995, 44204, 980 },
			{ sim::Site::kHitData, 36016, 2342, 36991, 2621 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(static_cast<int>(c.site));
			const auto id = newer ? c.aeId : c.seId;
			const auto offset = newer ? c.aeOffset : c.seOffset;
			const auto entry = game.AddressOf(id);
			ASSERT_NE(entry, 0U);
			EXPECT_EQ(game.FunctionEntry(c.site), entry);
			const auto site = entry + offset;
			EXPECT_EQ(game.SiteAddress(c.site), site);
			switch (c.site) {
			case sim::Site::kDamage:
				EXPECT_EQ(Bytes(site, 8), (std::vector<std::uint8_t>{ 0x4C, 0x8D, 0x9C, 0x24,
											  static_cast<std::uint8_t>(newer ? 0xC0 : 0xD0), 0, 0, 0 }));
				break;
			case sim::Site::kProjectileImpact:
				EXPECT_EQ(Bytes(site, 6), (std::vector<std::uint8_t>{ 0xFF, 0x90, 0xC0, 0x05, 0x00, 0x00 }));
				break;
			default: {
				// A direct call of a function in the image.
				EXPECT_EQ(Read<std::uint8_t>(site), 0xE8);
				const auto target = site + 5 + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(Read<std::int32_t>(site + 1)));
				EXPECT_EQ(target, game.SiteCallTarget(c.site));
				EXPECT_GE(target, game.ModuleBase());
				EXPECT_LT(target, game.ModuleBase() + game.ModuleSize());
			}
			}
		}
	}

	INSTANTIATE_TEST_SUITE_P(Runtimes, ImageTest, ::testing::ValuesIn(support::kRuntimes), support::RuntimeNamer{});

	// The site's instruction as the game's own build holds it, at most 8 bytes.
	std::vector<std::uint8_t> SiteBytesOf(const sim::Game& game, sim::Site site)
	{
		return Bytes(game.SiteAddress(site), site == sim::Site::kDamage ? 8 : site == sim::Site::kProjectileImpact ? 6 : 5);
	}

	std::size_t OpcodeSize(sim::Site site) { return site == sim::Site::kProjectileImpact ? 2 : 1; }

	// A build with other bytes at one site: another opcode (kOther), or the right opcode and not
	// the rest (kWrongRest). Only that site differs from the game's own build, and the game still
	// plays an arrow as it does.
	TEST(OtherBuildTest, OnlyTheChosenSiteDiffersAndTheGameStillWorks)
	{
		constexpr sim::Site kAll[] = { sim::Site::kDamage, sim::Site::kImpactData, sim::Site::kProjectileImpact,
			sim::Site::kHitData };
		std::vector<std::vector<std::uint8_t>> own;
		{
			auto& game = Boot(kAE);
			for (const auto site : kAll)
				own.push_back(SiteBytesOf(game, site));
		}
		for (const auto bytes : { sim::SiteBytes::kOther, sim::SiteBytes::kWrongRest }) {
			for (const auto chosen : kAll) {
				SCOPED_TRACE(std::string{ sim::SiteName(chosen) } + (bytes == sim::SiteBytes::kOther ? " other" : " wrong rest"));
				sim::GameOptions options;
				options.sites.bytes[static_cast<std::size_t>(chosen)] = bytes;
				auto& game = Boot(kAE, options);
				for (const auto site : kAll) {
					const auto& expected = own[static_cast<std::size_t>(site)];
					const auto found = SiteBytesOf(game, site);
					if (site != chosen) {
						EXPECT_EQ(found, expected) << sim::SiteName(site);
						continue;
					}
					const auto opcode = OpcodeSize(site);
					EXPECT_EQ(std::equal(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(opcode), expected.begin()),
						bytes == sim::SiteBytes::kWrongRest);
					EXPECT_NE(found, expected);
				}
				if (bytes == sim::SiteBytes::kWrongRest && sim::IsCallSite(chosen)) {
					// The call reaches a jump outside the game's image, which goes on to the game's function.
					const auto target = game.SiteCallTarget(chosen);
					EXPECT_TRUE(target < game.ModuleBase() || target >= game.ModuleBase() + game.ModuleSize());
					EXPECT_EQ(Read<std::uint8_t>(target), 0xE9);
				}

				auto scene = ArrowScene(25.0F);
				const auto result = game.FireArrow(scene.shot);
				EXPECT_FLOAT_EQ(sim::Health(scene.target), 75.0F);
				EXPECT_EQ(result.impactUsed, scene.gameImpact);
				EXPECT_TRUE(result.strike.virtualCalled);
				EXPECT_EQ(result.damageSiteMismatch, 0U) << sim::MismatchText(result.damageSiteMismatch);
			}
		}
	}

	// How often the bytes of `instruction` stand in [from, from + size).
	std::size_t Occurrences(std::uintptr_t from, std::size_t size, const std::vector<std::uint8_t>& instruction)
	{
		const auto haystack = Bytes(from, size);
		std::size_t count = 0;
		for (auto it = haystack.begin(); (it = std::search(it, haystack.end(), instruction.begin(), instruction.end())) != haystack.end(); ++it)
			++count;
		return count;
	}

	struct LayoutCase
	{
		const char* name;
		sim::SiteLayout layout;
		bool moved;
		std::size_t copies;  // of the site's exact instruction in its function
	};

	// Where each layout puts the sites, on every runtime: the table's offset, or further in with
	// something else at the table's offset; once, or twice in an ambiguous build. Every function
	// holds the sites' first bytes more often than its site, in other instructions.
	TEST_P(ImageTest, EachLayoutPutsTheSitesWhereItSays)
	{
		const LayoutCase cases[] = {
			{ "table", sim::SiteLayout::kTable, false, 1 },
			{ "moved", sim::SiteLayout::kMoved, true, 1 },
			{ "ambiguous", sim::SiteLayout::kAmbiguous, true, 2 },
		};
		std::vector<std::size_t> tableOffsets;
		{
			auto& game = Boot(GetParam());
			for (const auto site : { sim::Site::kDamage, sim::Site::kImpactData, sim::Site::kProjectileImpact, sim::Site::kHitData })
				tableOffsets.push_back(game.SiteOffset(site));
		}
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			sim::GameOptions options;
			options.sites.layout = c.layout;
			auto& game = Boot(GetParam(), options);
			for (const auto site : { sim::Site::kDamage, sim::Site::kImpactData, sim::Site::kProjectileImpact, sim::Site::kHitData }) {
				SCOPED_TRACE(sim::SiteName(site));
				const auto table = tableOffsets[static_cast<std::size_t>(site)];
				const auto entry = game.FunctionEntry(site);
				EXPECT_EQ(game.SiteOffset(site) != table, c.moved);
				const auto instruction = SiteBytesOf(game, site);
				if (c.moved) {
					EXPECT_NE(Bytes(entry + table, instruction.size()), instruction);
				}
				// A call is its E8 and the displacement to its callee, which each position encodes anew.
				if (sim::IsCallSite(site)) {
					std::size_t calls = 0;
					std::size_t e8 = 0;
					for (std::size_t at = 0; at + 5 <= 0x1000; ++at) {
						if (Read<std::uint8_t>(entry + at) != 0xE8)
							continue;
						++e8;
						const auto target = entry + at + 5 + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(Read<std::int32_t>(entry + at + 1)));
						calls += target == game.SiteCallee(site);
					}
					EXPECT_EQ(calls, c.copies);
					EXPECT_GT(e8, calls + 1);
				} else {
					EXPECT_EQ(Occurrences(entry, 0x1000, instruction), c.copies);
					const std::vector<std::uint8_t> opcode(instruction.begin(), instruction.begin() + static_cast<std::ptrdiff_t>(OpcodeSize(site)));
					EXPECT_GT(Occurrences(entry, 0x1000, opcode), c.copies + 1);
				}
			}
			auto scene = ArrowScene(25.0F);
			const auto result = game.FireArrow(scene.shot);
			EXPECT_FLOAT_EQ(sim::Health(scene.target), 75.0F);
			EXPECT_TRUE(result.strike.virtualCalled);
			EXPECT_EQ(result.damageSiteMismatch, 0U) << sim::MismatchText(result.damageSiteMismatch);
		}
	}

	// Another plug-in's hook of a call: E8 to a 14-byte jump outside the game's image, to a handler
	// that counts each call and goes on to the game's function, which still does its work.
	TEST(ChainedTest, AnotherPluginsHookCountsEachCallAndTheGameStillWorks)
	{
		sim::GameOptions options;
		options.sites.chained[static_cast<std::size_t>(sim::Site::kImpactData)] = true;
		options.sites.chained[static_cast<std::size_t>(sim::Site::kHitData)] = true;
		auto& game = Boot(kAE, options);
		for (const auto site : { sim::Site::kImpactData, sim::Site::kHitData }) {
			SCOPED_TRACE(sim::SiteName(site));
			const auto at = game.SiteAddress(site);
			ASSERT_EQ(Read<std::uint8_t>(at), 0xE8);
			const auto target = at + 5 + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(Read<std::int32_t>(at + 1)));
			EXPECT_EQ(target, game.SiteCallTarget(site));
			EXPECT_TRUE(target < game.ModuleBase() || target >= game.ModuleBase() + game.ModuleSize());
			EXPECT_EQ(Bytes(target, 6), (std::vector<std::uint8_t>{ 0xFF, 0x25, 0, 0, 0, 0 }));
			EXPECT_EQ(game.ChainedCalls(site), 0U);
		}
		EXPECT_EQ(game.ChainedCalls(sim::Site::kDamage), 0U);
		for (int arrow = 1; arrow <= 2; ++arrow) {
			auto scene = ArrowScene(25.0F);
			const auto result = game.FireArrow(scene.shot);
			EXPECT_FLOAT_EQ(sim::Health(scene.target), 75.0F);
			EXPECT_EQ(result.impactUsed, scene.gameImpact);
			EXPECT_TRUE(result.impactArgumentsIntact);
			EXPECT_TRUE(result.hitContextIntact);
			EXPECT_TRUE(result.hitResultIntact);
			EXPECT_EQ(result.misalignedCalls, 0U);
			EXPECT_EQ(game.ChainedCalls(sim::Site::kImpactData), static_cast<std::uint64_t>(arrow));
			EXPECT_EQ(game.ChainedCalls(sim::Site::kHitData), static_cast<std::uint64_t>(arrow));
		}
	}

	TEST(BootTest, ASecondBootReplacesTheFirst)
	{
		auto& first = Boot(kSE);
		first.RunDamageFunction(nullptr);  // the function only carries the record
		EXPECT_EQ(first.DamageFunctionRuns(), 1U);
		// From here on only the second reference is used, since this boot replaces the game behind
		// the first.
		auto& second = Boot(kAE);
		// A first image still mapped would add its own three regions and make six.
		EXPECT_EQ(RegionsNamed("/memfd:SkyrimSE.exe (deleted)").size(), 3U) << "the first image is unmapped";
		// Offset 12 is the build number in the header, so this reads the new image and not a
		// leftover of the old one.
		EXPECT_EQ(Read<std::uint16_t>(second.ModuleBase() + 12), 1170);
		EXPECT_EQ(sim::Player()->GetFormID(), 0x14U);
		// The run counted on the first game must not carry over.
		EXPECT_EQ(second.DamageFunctionRuns(), 0U);
	}
}
