// The game module and the address library, against images the test fabricates and files written
// by the game's own writers (sim/AddressData.h): every runtime's file name and format, every
// coding of the delta-encoded entries, the dense table's holes, and every bad file.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "REL/AddressLibrary.h"
#include "RE/RelocateMember.h"
#include "REL/Relocation.h"
#include "SKSE/API.h"
#include "sim/AddressData.h"
#include "sim/Game.h"
#include "sim/Runtimes.h"
#include "support/Assertions.h"
#include "support/FakeModule.h"
#include "support/LogCapture.h"

namespace
{
	constexpr REL::GameVersion kSE{ 1, 5, 97, 0 };
	constexpr REL::GameVersion kAE{ 1, 6, 1170, 0 };
	constexpr REL::GameVersion k17{ 1, 7, 99, 0 };

	// The module and the database are kept once found. Without both resets, a loop that moves to
	// the next runtime would go on reading the previous version and offsets, from a fake module
	// that no longer exists.
	void ResetAddresses()
	{
		REL::Module::reset();
		REL::IDDatabase::reset();
	}

	// AddressLibraryPath is relative, so the file is found when the process runs with gameDir as
	// its current directory; the tests arrange that with ScopedCurrentPath or a sandbox.
	void WriteLibrary(const std::filesystem::path& gameDir, const REL::GameVersion& version, const std::string& bytes)
	{
		support::WriteFile(gameDir / REL::AddressLibraryPath(version), bytes);
	}

	// A view without a copy. The string must outlive the span and also a dense library parsed from
	// it, which goes on reading these bytes.
	std::span<const std::byte> AsBytes(const std::string& bytes)
	{
		return { reinterpret_cast<const std::byte*>(bytes.data()), bytes.size() };
	}

	// Resets on both sides of each test, so a test neither inherits a cached module nor leaves one
	// behind.
	class RelocationTest : public ::testing::Test
	{
	protected:
		void SetUp() override { ResetAddresses(); }
		void TearDown() override { ResetAddresses(); }

		support::TempDir gameDir;
	};

	TEST_F(RelocationTest, TheModuleIsFoundByItsNameWithItsVersionAndSize)
	{
		for (const auto& version : { kAE, kSE }) {
			SCOPED_TRACE(version.Joined('.'));
			ResetAddresses();
			const support::FakeModule module{ "RelocationTest.exe", version, 3 << 20 };
			const auto& found = REL::Module::get();
			EXPECT_EQ(found.base(), module.base());
			EXPECT_EQ(found.size(), module.size());
			EXPECT_EQ(found.version(), version);
			EXPECT_EQ(found.name(), "RelocationTest.exe");
			// The code its header describes: everything after the first page.
			ASSERT_EQ(found.code().size(), 1u);
			EXPECT_EQ(found.code()[0].address, module.base() + 0x1000);
			EXPECT_EQ(found.code()[0].size, module.size() - 0x1000);
		}
	}

	TEST_F(RelocationTest, EveryRuntimeReadsItsOwnFileInItsOwnFormat)
	{
		const std::vector<sim::AddressEntry> entries{ { 10, 0x100 }, { 36016, 0x1000 }, { 36991, 0x2008 }, { 99999, 0x7FFF0 } };
		for (const auto& runtime : sim::kRuntimes) {
			SCOPED_TRACE(runtime.Joined('.'));
			ResetAddresses();
			// The kit looks for the file the game writes, named by the executable's own version.
			const auto version = sim::FileVersion(runtime);
			EXPECT_EQ(REL::AddressLibraryPath(version), std::string{ "Data/SKSE/Plugins/" } + sim::AddressFileName(runtime));

			const support::FakeModule module{ "RelocationTest.exe", version };
			const auto bytes = sim::AddressBytes({ version }, entries);
			const auto format = sim::AddressFormatOf(version);
			WriteLibrary(gameDir.path(), version, bytes);
			const support::ScopedCurrentPath cwd{ gameDir.path() };

			const auto& database = REL::IDDatabase::get();
			for (const auto& entry : entries)
				EXPECT_EQ(database.offset(entry.id), entry.offset) << entry.id;
			EXPECT_TRUE(database.contains(36016));
			EXPECT_FALSE(database.contains(11));  // inside the range: absent, not the next id's
			EXPECT_FALSE(database.contains(100000));
			EXPECT_FALSE(database.contains(0));
			EXPECT_EQ(database.size(), format == 5 ? 100000u : entries.size());
			EXPECT_EQ(REL::ID{ 36991 }.address(), module.base() + 0x2008);
			// Newer runtimes take the newer column's entry and add the byte offset.
			const REL::RuntimeSelector hitData{ { 36016, 2342 }, { 36991, 2621 } };
			EXPECT_EQ(hitData.Address(runtime),
				REL::EraOf(runtime) != REL::Era::kSE ? module.base() + 0x2008 + 2621 : module.base() + 0x1000 + 2342);
		}
	}

	TEST(AddressLibrary, TheDeltaWriterLaysEntriesOutByteForByte)
	{
		// id 2 (+2 in a byte) at 0x10 (+0x10 in a byte); id 3 (+1) at 0x18 (counted in pointers: +1).
		const std::vector<sim::AddressEntry> entries{ { 2, 0x10 }, { 3, 0x18 } };
		// The length is given because the literal is full of zero bytes, and a plain C string
		// would end at the first. The header takes 4 + 16 + 4 + 12 + 4 + 4 = 44 bytes and the
		// entries 4: 0x22 with two operands, then 0x91 with none. For the second entry, 0x10 / 8 +
		// 1 = 3 pointers, which is 0x18.
		const std::string expected{
			"\x01\0\0\0"                                  // format
			"\x01\0\0\0\x05\0\0\0\x61\0\0\0\0\0\0\0"      // 1.5.97.0
			"\x0C\0\0\0SkyrimSE.exe"                      // name length, name
			"\x08\0\0\0"                                  // pointer size
			"\x02\0\0\0"                                  // entries
			"\x22\x02\x10"
			"\x91",
			44 + 4 };
		EXPECT_EQ(sim::DeltaAddressBytes(1, { kSE }, entries), expected);
	}

	// The type packs both codings into one byte: with 0xA1 the id is the previous one plus 1, and
	// the offset is the previous one plus a byte counted in pointers.
	struct CodedEntry
	{
		std::uint64_t id;
		std::uint64_t offset;
		std::uint8_t type;
	};

	TEST(AddressLibrary, EveryCodingOfIdAndOffsetRoundTrips)
	{
		// Low nibble: the id's coding against the previous id. High nibble: the offset's, bit 3
		// counting both the previous offset and the result in pointers.
		const CodedEntry eight[] = {
			{ 0x100000000, 0x1000, 0x70 },          // id u64, offset u32
			{ 0x100000001, 0x1001, 0x11 },          // +1, +1
			{ 0x100000021, 0x1031, 0x22 },          // +u8, +u8
			{ 0x100000011, 0x1029, 0x33 },          // -u8, -u8
			{ 0x100001245, 0x225D, 0x44 },          // +u16, +u16
			{ 0x100000A45, 0x1E5D, 0x55 },          // -u16, -u16
			{ 0x4321, 0x8888, 0x66 },               // u16, u16
			{ 0x12345678, 0x123456789AB, 0x07 },    // u32, u64
			{ 0x12345679, 0x123456789B0, 0x91 },    // in pointers: +1 over 0x123456789AB / 8
			{ 0x1234567A, 0x123456789D8, 0xA1 },    // +u8
			{ 0x1234567B, 0x123456789C0, 0xB1 },    // -u8
			{ 0x1234567C, 0x123456809C0, 0xC1 },    // +u16
			{ 0x1234567D, 0x1234567C9C0, 0xD1 },    // -u16
			{ 0x1234567E, 0x91A0, 0xE1 },           // u16 × 8
			{ 0x1234567F, 0x55E6F78, 0xF1 },        // u32 × 8
			{ 0x12345680, 0x800000000008, 0x81 },   // u64 × 8
		};
		// A pointer size of 4 scales by 4.
		const CodedEntry four[] = { { 1, 0x40, 0xA2 }, { 2, 0x44, 0x91 }, { 3, 0x46, 0x21 } };

		// Both tables run through both formats. In the 4-byte one, 0xA2 goes from 0 by 16 pointers
		// to 0x40, 0x91 by one pointer to 0x44, and 0x21 by 2 plain bytes to 0x46, so an offset
		// without bit 3 must stay unscaled.
		for (const auto& [pointerSize, coded] :
			{ std::pair{ 8, std::span<const CodedEntry>{ eight } }, std::pair{ 4, std::span<const CodedEntry>{ four } } }) {
			SCOPED_TRACE(pointerSize);
			std::vector<sim::AddressEntry> entries;
			std::vector<std::uint8_t> types;
			for (const auto& c : coded) {
				entries.push_back({ c.id, c.offset });
				types.push_back(c.type);
			}
			for (const auto format : { 1, 2 }) {
				// Passing types forces the coding of each entry; the next test leaves them out and
				// the writer chooses. The version stays kAE under format 1 too, since the parser
				// takes the two numbers as they come; their match with the running game is tested
				// in the bad-file cases.
				const auto bytes = sim::DeltaAddressBytes(format, { kAE, "SkyrimSE.exe", pointerSize }, entries, types);
				const auto parsed = REL::ParseAddressLibrary(AsBytes(bytes));
				ASSERT_TRUE(parsed.library) << parsed.reason;
				EXPECT_EQ(parsed.library->header().format, format);
				EXPECT_EQ(parsed.library->header().pointerSize, pointerSize);
				EXPECT_EQ(parsed.library->header().count, entries.size());
				EXPECT_TRUE(parsed.library->header().IsVersion(kAE));
				for (const auto& entry : entries)
					EXPECT_EQ(parsed.library->Find(entry.id), entry.offset) << std::hex << entry.id;
				// Ids go down and up in file order; the look-up sorts them.
				EXPECT_FALSE(parsed.library->Find(0x100000002));
				// Like the id before it, this is one above an id coded in the 8-byte table, so a
				// look-up that returned the nearest entry would be caught.
				EXPECT_FALSE(parsed.library->Find(0x100001246));
			}
		}
		// The writer never codes an entry in a way that loses it.
		EXPECT_THROW((void)sim::DeltaAddressBytes(1, { kAE }, std::vector<sim::AddressEntry>{ { 300, 8 } },
						 std::vector<std::uint8_t>{ 0x12 }),
			std::invalid_argument);
	}

	TEST(AddressLibrary, TheShortestCodingsRoundTripInAnyOrder)
	{
		std::vector<sim::AddressEntry> entries;
		std::uint64_t offset = 0x10;
		// Both 7919 and 65521 are prime and i stays below 2000, so no id repeats, which would make
		// the file corrupt. The ids go back as well as forward: i = 8 gives 63352 and i = 9 gives
		// 5750.
		for (std::uint64_t i = 0; i < 2000; ++i) {
			// Ids jumping forward and back by small and large steps; offsets aligned and not.
			const auto id = (i * 7919) % 65521 + (i % 5 == 0 ? 0x100000000 : 0);
			offset += (i % 3 == 0) ? 8 : (i * 37) % 70000;
			entries.push_back({ id, offset });
		}
		const auto bytes = sim::DeltaAddressBytes(2, { kAE }, entries);
		const auto parsed = REL::ParseAddressLibrary(AsBytes(bytes));
		ASSERT_TRUE(parsed.library) << parsed.reason;
		for (const auto& entry : entries)
			ASSERT_EQ(parsed.library->Find(entry.id), entry.offset) << entry.id;
		// The bound is 44 header bytes plus 8 for each of the 2000 entries, 16044 in all. An entry
		// with a full 64-bit id and offset would take 17 bytes with its type.
		EXPECT_LT(bytes.size(), 44 + entries.size() * 8) << "shortest codings, not the widest";
	}

	TEST(AddressLibrary, TheDenseTableIsIndexedByIdWithZeroForHoles)
	{
		// The highest id, 9, gives ten slots. It holds the largest 32-bit offset, which must come
		// back as it is, not as a negative number or a hole.
		const std::vector<sim::AddressEntry> entries{ { 1, 0x10 }, { 5, 0x20 }, { 9, 0xFFFFFFFF } };
		const auto bytes = sim::DenseAddressBytes({ k17, "SkyrimSE.exe" }, entries);
		ASSERT_EQ(bytes.size(), 0x60u + 10 * 4);
		const auto parsed = REL::ParseAddressLibrary(AsBytes(bytes));
		ASSERT_TRUE(parsed.library) << parsed.reason;
		const auto& header = parsed.library->header();
		EXPECT_EQ(header.format, 5);
		EXPECT_EQ(header.moduleName, "SkyrimSE.exe");
		EXPECT_EQ(header.pointerSize, 8);
		EXPECT_EQ(header.count, 10u);
		EXPECT_EQ(header.VersionText(), "1.7.99.0");
		// Covers the holes at 0, 2 to 4 and 6 to 8, and goes past the table to 10 and 11, where a
		// look-up without a range check would read beyond the bytes.
		for (std::uint64_t id = 0; id < 12; ++id) {
			std::optional<std::uint64_t> expected;
			for (const auto& entry : entries)
				if (entry.id == id)
					expected = entry.offset;
			EXPECT_EQ(parsed.library->Find(id), expected) << id;
		}
		// Read in place: the view points into the bytes it was given.
		std::string changed = bytes;
		const auto again = REL::ParseAddressLibrary(AsBytes(changed));
		// 0x60 + 5 * 4 is the low byte of the slot for id 5, so 0x20 becomes 0x30. Changing one
		// byte does not move the string's storage, so the view stays valid.
		changed[0x60 + 5 * 4] = 0x30;
		EXPECT_EQ(again.library->Find(5), 0x30u);
	}

	std::string Cut(std::string bytes, std::size_t size) { return bytes.substr(0, size); }

	// `bytes` with the 4 bytes at `at` replaced by `value`.
	std::string Patched(std::string bytes, std::size_t at, std::uint32_t value)
	{
		std::memcpy(bytes.data() + at, &value, 4);
		return bytes;
	}

	struct BadFileCase
	{
		const char* name;
		// Sets both the file's path and the fake module's version, so a file made for another
		// version still lies where this game looks.
		REL::GameVersion game;
		std::optional<std::string> bytes;  // none: no file at all
		std::string message;
	};

	TEST_F(RelocationTest, EveryMissingShortOrCorruptFileIsAFatalReport)
	{
		const std::vector<sim::AddressEntry> three{ { 1, 0x10 }, { 2, 0x20 }, { 3, 0x30 } };
		const auto se = sim::DeltaAddressBytes(1, { kSE }, three);
		const auto ae = sim::DeltaAddressBytes(2, { kAE }, three);
		const auto dense = sim::DenseAddressBytes({ k17 }, three);
		const auto sePath = REL::AddressLibraryPath(kSE);
		const auto aePath = REL::AddressLibraryPath(kAE);
		const auto densePath = REL::AddressLibraryPath(k17);
		const auto corrupt = [](const std::string& path, const std::string& why) {
			return "Unsupported address library format: " + path + " (" + why + ")";
		};
		// In the AE file: the name is 12 bytes, so the pointer size is at 0x24 and the count at 0x28.
		const BadFileCase cases[] = {
			{ "missing", kAE, std::nullopt, "Failed to locate an appropriate address library with the path: " + aePath },
			{ "missing dense", k17, std::nullopt, "Failed to locate an appropriate address library with the path: " + densePath },
			{ "another format number", kAE, Patched(ae, 0, 3),
				"Unsupported address library format: 3 in " + aePath + "; formats 1, 2 and 5 are read" },
			{ "format 0", k17, Patched(dense, 0, 0),
				"Unsupported address library format: 0 in " + densePath + "; formats 1, 2 and 5 are read" },
			{ "another version", kAE, sim::DeltaAddressBytes(2, { { 1, 6, 353, 0 } }, three),
				"Address library version mismatch: " + aePath + " is for 1.6.353.0, the game is 1.6.1170.0" },
			{ "another dense version", k17, sim::DenseAddressBytes({ { 1, 7, 104, 0 } }, three),
				"Address library version mismatch: " + densePath + " is for 1.7.104.0, the game is 1.7.99.0" },
			{ "empty", kAE, std::string{}, corrupt(aePath, "the file ends inside its header") },
			{ "cut in the header", kAE, Cut(ae, 0x26), corrupt(aePath, "the file ends inside its header") },
			{ "cut in the entries", kAE, Cut(ae, ae.size() - 1), corrupt(aePath, "the file ends after 2 of 3 entries") },
			{ "a count far above the bytes", kAE, Patched(ae, 0x28, 0x7FFFFFFF),
				corrupt(aePath, "2147483647 entries counted in 6 bytes") },
			{ "a count of 0xFFFFFFFF", kAE, Patched(ae, 0x28, 0xFFFFFFFF), corrupt(aePath, "-1 entries counted in 6 bytes") },
			{ "a name cut by the end of the file", kAE, Cut(ae, 0x1E), corrupt(aePath, "a module name of 12 bytes") },
			{ "a name longer than the file", kAE, Patched(ae, 0x14, 0x10000), corrupt(aePath, "a module name of 65536 bytes") },
			{ "a pointer size of 0", kAE, Patched(ae, 0x24, 0), corrupt(aePath, "a pointer size of 0") },
			{ "a pointer size of -8", kSE, Patched(se, 0x24, 0xFFFFFFF8), corrupt(sePath, "a pointer size of -8") },
			{ "an id type of 8", kAE, Patched(Cut(ae, 0x2C), 0x28, 1) + "\x08", corrupt(aePath, "unhandled type 0x08 in entry 0") },
			{ "dense, cut in the header", k17, Cut(dense, 0x5F), corrupt(densePath, "the file ends inside its header") },
			{ "dense, one byte short", k17, Cut(dense, dense.size() - 1), corrupt(densePath, "a table of 15 bytes for 4 offsets") },
			{ "dense, a huge count", k17, Patched(dense, 0x5C, 0x7FFFFFFF), corrupt(densePath, "a table of 16 bytes for 2147483647 offsets") },
			{ "dense, a negative count", k17, Patched(dense, 0x5C, 0xFFFFFFFF), corrupt(densePath, "-1 offsets counted") },
			// One rule for the pointer size in every format, though the dense table never divides by it.
			{ "dense, a pointer size of 0", k17, Patched(dense, 0x54, 0), corrupt(densePath, "a pointer size of 0") },
			{ "dense, a pointer size of -8", k17, Patched(dense, 0x54, 0xFFFFFFF8), corrupt(densePath, "a pointer size of -8") },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			support::Sandbox sandbox;
			if (c.bytes)
				WriteLibrary(sandbox.GameDir(), c.game, *c.bytes);
			const auto game = c.game;
			const auto result = support::RunForked(sandbox, [game] {
				const support::FakeModule module{ "RelocationTest.exe", game };
				(void)REL::IDDatabase::get();
			});
			EXPECT_TRUE(support::IsFatalReport(result, "REL/IDDatabase.cpp", c.message));
		}
	}

	struct AcceptedFileCase
	{
		const char* name;
		REL::GameVersion game;
		std::string bytes;
		std::uint64_t id;
		std::uint64_t offset;
		std::string warning;  // empty: none
	};

	// The file's format number chooses the reader, and what the script extender's own reader
	// accepts loads here too, with one warning line for each thing it overlooks.
	TEST_F(RelocationTest, WhatTheScriptExtendersReaderAcceptsLoadsWithAWarning)
	{
		const std::vector<sim::AddressEntry> three{ { 1, 0x10 }, { 2, 0x20 }, { 3, 0x30 } };
		const auto aePath = REL::AddressLibraryPath(kAE);
		const auto densePath = REL::AddressLibraryPath(k17);
		const auto dense = sim::DenseAddressBytes({ k17 }, three);
		const AcceptedFileCase cases[] = {
			{ "the SE format on 1.7", k17, sim::DeltaAddressBytes(1, { k17 }, three), 2, 0x20, "" },
			{ "the AE format on 1.5.97", kSE, sim::DeltaAddressBytes(2, { kSE }, three), 3, 0x30, "" },
			{ "the dense format on 1.6", kAE, sim::DenseAddressBytes({ kAE }, three), 1, 0x10, "" },
			{ "bytes after the entries", kAE, sim::DeltaAddressBytes(2, { kAE }, three) + "\x11", 3, 0x30,
				"Address library " + aePath + ": 1 bytes after the last entry are ignored" },
			{ "dense, bytes after the table", k17, dense + "xyz", 3, 0x30,
				"Address library " + densePath + ": 3 bytes after the last entry are ignored" },
			// The first of the file, not the lowest.
			{ "a repeated id", kAE,
				sim::DeltaAddressBytes(2, { kAE }, std::vector<sim::AddressEntry>{ { 3, 0x30 }, { 2, 0x28 }, { 2, 0x20 }, { 3, 0x8 } }),
				2, 0x28,
				"Address library " + aePath + ": 2 entries repeat an earlier id (the first is id 2); each id keeps its first offset in the file" },
			{ "dense, an unknown data format", k17, Patched(dense, 0x58, 1), 2, 0x20,
				"Address library " + densePath + ": data format 1 is not known; its offsets are read as 32-bit ones" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			ResetAddresses();
			const support::LogCapture log;
			const support::FakeModule module{ "RelocationTest.exe", c.game };
			WriteLibrary(gameDir.path(), c.game, c.bytes);
			const support::ScopedCurrentPath cwd{ gameDir.path() };
			EXPECT_EQ(REL::IDDatabase::get().offset(c.id), c.offset);
			EXPECT_EQ(log.Lines(), c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{ "[warning] " + c.warning });
			std::filesystem::remove(gameDir.path() / REL::AddressLibraryPath(c.game));
		}
	}

	TEST_F(RelocationTest, AnOffsetOutsideTheImageIsFatalAndNamesTheId)
	{
		for (const auto& game : { kSE, kAE, k17 }) {
			SCOPED_TRACE(game.Joined('.'));
			support::Sandbox sandbox;
			WriteLibrary(sandbox.GameDir(), game,
				sim::AddressBytes({ game }, std::vector<sim::AddressEntry>{ { 1, 0xFFFF0 }, { 7, 0x100000 }, { 9, 0xFFFFFFFF } }));
			const auto result = support::RunForked(sandbox, [game] {
				const support::FakeModule module{ "RelocationTest.exe", game, 1 << 20 };
				(void)REL::ID{ 1 }.address();  // the image's last bytes
				(void)REL::ID{ 7 }.address();
			});
			EXPECT_TRUE(support::IsFatalReport(result, "REL/IDDatabase.cpp",
				"The address library's offset for id 7 (0x100000) lies outside the game module, whose image is 0x100000 bytes"));
		}
	}

	TEST_F(RelocationTest, AnAbsentIdIsFatalInsideTheRangeAndInEveryFormat)
	{
		// One runtime for each format: the dense file marks a missing id by a zero slot, and the
		// delta files leave it out.
		for (const auto& game : { kSE, kAE, k17 }) {
			SCOPED_TRACE(game.Joined('.'));
			support::Sandbox sandbox;
			WriteLibrary(sandbox.GameDir(), game, sim::AddressBytes({ game }, std::vector<sim::AddressEntry>{ { 1, 0x10 }, { 3, 0x30 } }));
			// Id 3 has to resolve first. Were it to fail, the report would name 3, so a report
			// naming 2 shows that the file loaded and that the hole alone was fatal.
			const auto result = support::RunForked(sandbox, [game] {
				const support::FakeModule module{ "RelocationTest.exe", game };
				(void)REL::ID{ 3 }.address();
				(void)REL::ID{ 2 }.address();
			});
			EXPECT_TRUE(support::IsFatalReport(result, "REL/IDDatabase.cpp", "Failed to find the id within the address library: 2"));
		}
	}

	// The game's own file for each runtime, read by the kit: every id it publishes is found at
	// its offset, in whichever format the runtime ships.
	// The records' members move at 1.6.629; the running module's version decides which layout
	// the kit reads, and 1.7.x keeps the later one.
	TEST_F(RelocationTest, TheRunningLayoutFollowsTheModulesVersion)
	{
		struct Case
		{
			REL::GameVersion version;
			RE::Layout layout;
		};
		const Case cases[] = {
			{ kSE, RE::Layout::kPre629 },
			{ { 1, 6, 353, 0 }, RE::Layout::kPre629 },
			{ { 1, 6, 628, 0 }, RE::Layout::kPre629 },
			{ { 1, 6, 629, 0 }, RE::Layout::kPost629 },
			{ kAE, RE::Layout::kPost629 },
			{ k17, RE::Layout::kPost629 },
			{ { 1, 7, 104, 0 }, RE::Layout::kPost629 },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.version.Joined('.'));
			ResetAddresses();
			const support::FakeModule module{ "RelocationTest.exe", c.version, 1 << 20 };
			EXPECT_EQ(RE::RunningLayout(), c.layout);
		}
	}

	TEST_F(RelocationTest, TheKitReadsEveryEntryTheGameWritesOnEveryRuntime)
	{
		for (const auto& runtime : sim::kRuntimes) {
			SCOPED_TRACE(runtime.Joined('.'));
			support::Sandbox sandbox;
			const auto result = support::RunForked(sandbox, [&] {
				sim::GameOptions options;
				options.version = runtime;
				options.moduleName = "RelocationTest.exe";
				::setenv("SKSE_RUNTIME", "RelocationTest.exe", 1);
				auto& game = sim::Game::Boot(options);
				const auto path = game.WriteAddressData(".");
				if (path.filename() != sim::AddressFileName(runtime))
					std::_Exit(10);
				const auto& database = REL::IDDatabase::get();
				for (const auto& [id, offset] : game.AddressEntries()) {
					if (database.offset(id) != offset || REL::ID{ id }.address() != game.ModuleBase() + offset)
						std::_Exit(11);
				}
				std::fflush(stdout);
			});
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
		}
	}

	TEST_F(RelocationTest, AMissingModuleIsFatal)
	{
		support::Sandbox sandbox;
		sandbox.environment.emplace_back("SKSE_RUNTIME", "NoSuchGame.exe");
		const auto result = support::RunForked(sandbox, [] { (void)REL::Module::get(); });
		EXPECT_TRUE(support::IsFatalReport(result, "REL/Module.cpp", "Failed to obtain module handle for: NoSuchGame.exe"));
	}

	TEST_F(RelocationTest, WithoutSkseRuntimeTheModuleIsSkyrimSE)
	{
		support::Sandbox sandbox;
		// The variable is removed in the child, which leaves the parent's environment as it was.
		// The failure reveals the default name: no such module is loaded here, so the report
		// quotes it.
		const auto result = support::RunForked(sandbox, [] {
			::unsetenv("SKSE_RUNTIME");
			(void)REL::Module::get();
		});
		EXPECT_TRUE(support::IsFatalReport(result, "REL/Module.cpp", "Failed to obtain module handle for: SkyrimSE.exe"));
	}
}
