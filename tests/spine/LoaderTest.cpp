// The loader's own surface: its command line, what it exports to plug-ins, and how each era's
// loader finds and loads a plug-in (the plug-ins under tests/spine/fixtures).
#include <gtest/gtest.h>

#ifndef _WIN32
#	include <elf.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <sstream>

#include <fmt/format.h>

#include "SKSE/WinAPI.h"
#include "host/Options.h"
#include "HostileLibraries.h"
#include "host/Plugin.h"
#include "sim/AddressData.h"
#include "sim/Game.h"
#include "sim/Runtimes.h"
#include "support/Child.h"

namespace
{
	struct VersionCase
	{
		const char* text;
		// Holds nullopt where the text must be refused.
		std::optional<REL::GameVersion> expected;
	};

	TEST(LoaderOptions, RuntimeVersionsHaveFourPartsThatFitThePackedForm)
	{
		const VersionCase cases[] = {
			{ "1.6.1170.0", REL::GameVersion{ 1, 6, 1170, 0 } },
			{ "1.5.97.0", REL::GameVersion{ 1, 5, 97, 0 } },
			{ "255.255.4095.15", REL::GameVersion{ 255, 255, 4095, 15 } },
			{ "1.6.1170", std::nullopt },
			{ "1.6.1170.0.0", std::nullopt },
			{ "1.6.x.0", std::nullopt },
			{ "1..97.0", std::nullopt },
			{ "1.5.4096.0", std::nullopt },  // build is packed into 12 bits
			{ "256.0.0.0", std::nullopt },
			{ "", std::nullopt },
		};
		for (const auto& c : cases)
			EXPECT_EQ(host::ParseVersion(c.text), c.expected) << c.text;
	}

	TEST(LoaderOptions, OptionsAreParsedAndMistakesReported)
	{
		// A repeated --message adds to the list in the order given, here 3 and then 8, while
		// --branch-pool 0 must come through as a real zero.
		const auto parsed = host::ParseOptions({ "--runtime", "1.5.97.0", "--editor", "--message", "3", "--message", "8",
			"--ini", "a.ini", "--branch-pool", "0" });
		ASSERT_TRUE(parsed.options) << parsed.error;
		EXPECT_EQ(parsed.options->runtime, (REL::GameVersion{ 1, 5, 97, 0 }));
		EXPECT_TRUE(parsed.options->editor);
		EXPECT_EQ(parsed.options->messages, (std::vector<std::uint32_t>{ 3, 8 }));
		EXPECT_EQ(parsed.options->ini, std::filesystem::path{ "a.ini" });
		EXPECT_EQ(parsed.options->branchPoolSize, 0u);

		// One mistake of each kind: an option without its value, a version of three parts, a word
		// where a number belongs, and an unknown option. Each must leave options unset and say why
		// in error.
		for (const auto& bad : std::vector<std::vector<std::string>>{ { "--runtime" }, { "--runtime", "1.5" },
				 { "--message", "eight" }, { "--frobnicate" } }) {
			const auto result = host::ParseOptions(bad);
			EXPECT_FALSE(result.options) << bad.front();
			EXPECT_FALSE(result.error.empty());
		}
	}

	TEST(LoaderProgram, HelpAndUsageErrors)
	{
		support::Sandbox sandbox;
		const auto help = support::RunProgram(sandbox, { support::SimPath().string(), "--help" });
		EXPECT_EQ(help.exitCode, 0);
		EXPECT_NE(help.out.find("--runtime"), std::string::npos) << help.out;
		const auto bad = support::RunProgram(sandbox, { support::SimPath().string(), "--frobnicate" });
		EXPECT_EQ(bad.exitCode, 2);
		EXPECT_NE(bad.err.find("unknown option: --frobnicate"), std::string::npos) << bad.err;
		// A plug-in that cannot be loaded exits with 3, which keeps it apart from the 2 of a
		// mistake on the command line.
		const auto missing = support::RunSim(sandbox, { "--plugin", "/nonexistent/Tarsivel.so" });
		EXPECT_EQ(missing.exitCode, 3);
		// Made absolute first: on Windows on its drive, "Z:\\nonexistent\\Tarsivel.so".
		EXPECT_NE(missing.err.find("cannot load "), std::string::npos) << missing.err;
		EXPECT_NE(missing.err.find("nonexistent"), std::string::npos) << missing.err;
		EXPECT_NE(missing.err.find("Tarsivel.so"), std::string::npos) << missing.err;
	}

	TEST(LoaderProgram, TheIniIsInstalledWhereThePluginReadsIt)
	{
		support::Sandbox sandbox;
		sandbox.ini = "[Version]\nMajor=2\n; from the test\n";
		// Refused at query, so nothing but the loader touches the game folder.
		const auto result = support::RunSim(sandbox, { "--editor" });
		ASSERT_EQ(result.exitCode, 3) << result.Describe();
		EXPECT_EQ(support::ReadFile(sandbox.GameDir() / "Data" / "SKSE" / "Plugins" / "Tarsivel.ini"), *sandbox.ini);
	}

#ifndef _WIN32  // the ELF symbols; on Windows CheckDll.cmake reads the PE exports
	TEST(PluginLibrary, ExportsExactlyTheEntryPointsAndTheVersionRecord)
	{
		support::Sandbox sandbox;
		const auto result = support::RunProgram(sandbox, { TARSIVEL_NM, "-D", "--defined-only", support::PluginPath().string() });
		ASSERT_EQ(result.exitCode, 0) << result.Describe();
		std::map<std::string, std::string> symbols;  // name -> nm's type letter
		std::istringstream lines{ result.out };
		for (std::string line; std::getline(lines, line);) {
			std::istringstream fields{ line };
			std::string address, type, name;
			if (fields >> address >> type >> name)
				symbols[name] = type;
		}
		// Two functions and one read-only data record.
		const std::map<std::string, std::string> expected{ { "SKSEPlugin_Load", "T" }, { "SKSEPlugin_Query", "T" },
			{ "SKSEPlugin_Version", "R" } };
		EXPECT_EQ(symbols, expected) << result.out;
	}
#endif

	TEST(PluginLibrary, TheVersionRecordClaimsEveryRuntime)
	{
		const auto read = host::ReadVersionData(support::PluginPath());
		ASSERT_TRUE(read.readable) << read.error;
		ASSERT_TRUE(read.data);
		const auto& data = *read.data;
		EXPECT_EQ(data.dataVersion, 1u);
		EXPECT_EQ(data.pluginVersion, (REL::GameVersion{ 2, 1, 0, 0 }.Pack()));
		EXPECT_STREQ(data.pluginName, "Tarsivel");
		EXPECT_EQ(data.versionIndependence, 0x1u | 0x4u);  // AddressLibraryPostAE | StructsPost629
		EXPECT_EQ(data.versionIndependenceEx, 0x2u);       // AddressLibraryV5
		EXPECT_EQ(data.compatibleVersions[0], 0u);
		EXPECT_EQ(data.seVersionRequired, 0u);
		// Every runtime's loader passes it, the address library being there.
		for (const auto& runtime : sim::kRuntimes) {
			if (host::LoaderEraOf(runtime) == host::LoaderEra::kQueryAndLoad)
				continue;
			support::TempDir gameDir;
			support::WriteFile(gameDir.path() / "Data/SKSE/Plugins" / sim::AddressFileName(runtime), "");
			const host::HostFacts facts{ runtime, host::ScriptExtenderVersion(host::LoaderEraOf(runtime)), gameDir.path() };
			EXPECT_EQ(host::CheckVersionData(data, host::LoaderEraOf(runtime), facts), "") << runtime.Joined('.');
		}
	}

	// The suffix is the platform's own, so the case table can name fixtures alike on Linux and
	// Windows.
	std::filesystem::path Fixture(const char* name)
	{
		return std::filesystem::path{ TARSIVEL_FIXTURE_DIR } / (std::string{ name } + support::kLibrarySuffix);
	}

	struct LoaderCase
	{
		const char* fixture;
		const char* runtime;
		// When set, a piece of text that the loader's message must contain.
		const char* refusal;  // null: loaded
		std::vector<std::string> args{};
	};

	// Each era's loader, on plug-ins built to break each of its rules. A refusal by the version
	// record comes before any of the library's code runs, and only 1.5.97 ever calls the query.
	TEST(Loader, EachErasLoaderAppliesItsRulesInOrder)
	{
		const LoaderCase cases[] = {
			{ "good", "1.5.97.0", nullptr },
			{ "good", "1.6.353.0", nullptr },
			{ "good", "1.6.1170.0", nullptr },
			{ "good", "1.7.99.0", nullptr },
			{ "good", "1.7.104.0", nullptr },
			// The 1.5.97 loader never reads the record, and needs the query.
			{ "no-record", "1.5.97.0", nullptr },
			{ "no-query", "1.5.97.0", "does not appear to be an SKSE plugin" },
			{ "no-query", "1.6.1170.0", nullptr },
			{ "no-record", "1.6.353.0", "no version data" },
			{ "no-record", "1.7.99.0", "no version data" },
			{ "zero-data-version", "1.6.1170.0", "disabled, bad version data" },
			// Name and independence are checked only after the data version.
			{ "no-name", "1.6.1170.0", "disabled, no name specified" },
			{ "unknown-independence", "1.7.99.0", "disabled, unsupported version independence method" },
			{ "good", "1.6.1170.0", "disabled, address library needs to be updated", { "--no-address-data" } },
			{ "good", "1.7.104.0", "disabled, address library needs to be updated", { "--no-address-data" } },
			{ "before-629", "1.6.353.0", nullptr },
			{ "before-629", "1.6.1170.0", "disabled, only compatible with versions earlier than 1.6.629" },
			{ "before-629", "1.7.99.0", "disabled, only compatible with versions earlier than 1.6.629" },
			{ "no-struct-use", "1.6.1170.0", nullptr },
			{ "one-version", "1.6.1170.0", nullptr },
			{ "one-version", "1.6.353.0", "disabled, incompatible with current version of the game" },
			{ "newer-extender", "1.6.1170.0", "disabled, requires newer script extender" },
			{ "newer-extender", "1.7.99.0", "disabled, requires newer script extender" },
			// The 1.7 loader's own rule, and the runtime list that lifts it.
			{ "old-address-library", "1.6.1170.0", nullptr },
			{ "old-address-library", "1.7.99.0", "must be recompiled for new address library" },
			{ "old-address-library", "1.7.104.0", "must be recompiled for new address library" },
			{ "old-address-library-listed", "1.7.99.0", nullptr },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(std::string{ c.fixture } + " on " + c.runtime);
			auto args = c.args;
			args.insert(args.end(), { "--runtime", c.runtime, "--plugin", Fixture(c.fixture).string() });
			const auto result = support::RunSim(args);
			const bool queryEra = host::LoaderEraOf(host::ParseVersion(c.runtime).value()) == host::LoaderEra::kQueryAndLoad;
			EXPECT_EQ(result.out.find("[fixture] query") != std::string::npos, queryEra && !c.refusal) << result.Describe();
			if (!c.refusal) {
				EXPECT_EQ(result.exitCode, 0) << result.Describe();
				EXPECT_NE(result.out.find("[fixture] load with script extender"), std::string::npos) << result.Describe();
				EXPECT_NE(result.out.find("[host] load: true"), std::string::npos) << result.Describe();
				if (!queryEra) {
					EXPECT_NE(result.out.find("[host] version data: accepted Fixture version 1.2.3.0"), std::string::npos)
						<< result.Describe();
				}
				continue;
			}
			EXPECT_EQ(result.out.find("[fixture] load"), std::string::npos) << result.Describe();
			if (queryEra) {
				// Loaded first, so its constructor ran; then found wanting.
				EXPECT_EQ(result.exitCode, 3) << result.Describe();
				EXPECT_NE(result.err.find(c.refusal), std::string::npos) << result.Describe();
				EXPECT_NE(result.err.find(std::string{ c.fixture } + support::kLibrarySuffix), std::string::npos) << result.Describe();
			} else {
				// Refused by the loader: the game could not run it.
				EXPECT_EQ(result.exitCode, 3) << result.Describe();
				EXPECT_NE(result.err.find(std::string{ "the loader did not load the plug-in: " } + c.refusal), std::string::npos)
					<< result.Describe();
				EXPECT_NE(result.out.find(std::string{ "[host] " } + c.fixture + support::kLibrarySuffix + ": " + c.refusal + "\n"),
					std::string::npos)
					<< result.Describe();
				EXPECT_EQ(result.out.find("[fixture] constructor"), std::string::npos) << "no code of it ran\n" << result.Describe();
			}
		}
	}

	TEST(Loader, TheHostReportsItsEraAndTheRuntime)
	{
		for (const auto& runtime : sim::kRuntimes) {
			SCOPED_TRACE(runtime.Joined('.'));
			const auto result = support::RunSim({ "--runtime", runtime.Joined('.'), "--plugin", Fixture("good").string() });
			const auto era = host::LoaderEraOf(runtime);
			const auto expected = fmt::format("[fixture] load with script extender {:08x} on runtime {:08x}",
				host::ScriptExtenderVersion(era), runtime.Pack());
			EXPECT_NE(result.out.find(expected), std::string::npos) << result.Describe();
		}
		EXPECT_EQ(host::ScriptExtenderVersion(host::LoaderEra::kQueryAndLoad), 0x02000140u);  // 2.0.20
		EXPECT_EQ(host::LoaderEraOf({ 1, 5, 97, 0 }), host::LoaderEra::kQueryAndLoad);
		EXPECT_EQ(host::LoaderEraOf({ 1, 6, 353, 0 }), host::LoaderEra::kVersionData);
		EXPECT_EQ(host::LoaderEraOf({ 1, 7, 99, 0 }), host::LoaderEra::kVersionDataV5);
	}

#ifndef _WIN32  // ELF offsets; the PE reader has its own test in tests/windows
	// A file that is no library, or one whose symbol table points outside it, is read without a
	// crash: either not a library, or no record.
	TEST(Loader, TheRecordReaderTrustsNothingInTheFile)
	{
		support::TempDir dir;
		const auto good = support::ReadFile(Fixture("good"));
		const auto write = [&](const std::string& name, const std::string& bytes) {
			const auto path = dir.path() / name;
			support::WriteFile(path, bytes);
			return host::ReadVersionData(path);
		};
		EXPECT_FALSE(write("empty.so", "").readable);
		EXPECT_FALSE(write("text.so", "not a library at all").readable);
		EXPECT_FALSE(host::ReadVersionData(dir.path() / "missing.so").readable);
		EXPECT_TRUE(write("whole.so", good).data);
		// Cut anywhere: never a crash, and never a record read from outside the file.
		for (const std::size_t size : { std::size_t{ 64 }, std::size_t{ 4096 }, good.size() / 2, good.size() - 1 }) {
			const auto read = write("cut.so", good.substr(0, size));
			EXPECT_TRUE(!read.readable || !read.data || size == good.size() - 1) << size;
		}
	}

	// A hostile ELF file: a header whose section headers start at byte 64, each of `sections`
	// of `type`, all spanning the file, linked to section 0 (a string table), the rest `fill`.
	std::string HostileElf(std::size_t sections, std::uint32_t type, std::size_t size, char fill)
	{
		std::string bytes(size, fill);
		Elf64_Ehdr header{};
		std::memcpy(header.e_ident, ELFMAG, SELFMAG);
		header.e_ident[EI_CLASS] = ELFCLASS64;
		header.e_ident[EI_DATA] = ELFDATA2LSB;
		header.e_type = ET_DYN;
		header.e_shoff = sizeof(Elf64_Ehdr);
		header.e_ehsize = sizeof(Elf64_Ehdr);
		header.e_shentsize = sizeof(Elf64_Shdr);
		header.e_shnum = static_cast<Elf64_Half>(sections);
		std::memcpy(bytes.data(), &header, sizeof header);
		for (std::size_t i = 0; i < sections; ++i) {
			Elf64_Shdr section{};
			section.sh_type = i == 0 ? SHT_STRTAB : type;
			section.sh_size = size;
			section.sh_entsize = sizeof(Elf64_Sym);
			std::memcpy(bytes.data() + sizeof header + i * sizeof section, &section, sizeof section);
		}
		return bytes;
	}

	// Files whose tables claim more than they hold end at once with what is wrong, and read no
	// more than a few times their own length: each once took seconds to minutes, growing with
	// the square of the sections or of the symbols.
	TEST(Loader, TheRecordReadersCostIsBoundedByTheFile)
	{
		auto moved = support::ReadFile(Fixture("good"));
		const std::uint64_t far = 0xFFFFFFFFFFFF0000;
		std::memcpy(moved.data() + offsetof(Elf64_Ehdr, e_shoff), &far, sizeof far);
		auto cut = HostileElf(2, SHT_DYNSYM, 4096, '\0');
		cut.resize(2048);  // the tables span twice what is left
		// 87 K symbols in the first half, all named at the start of a string table that fills the
		// second half and holds no NUL.
		auto endless = HostileElf(2, SHT_DYNSYM, 4 << 20, '\0');
		Elf64_Shdr strings{};
		strings.sh_type = SHT_STRTAB;
		strings.sh_offset = endless.size() / 2;
		strings.sh_size = endless.size() / 2;
		std::memcpy(endless.data() + sizeof(Elf64_Ehdr), &strings, sizeof strings);
		std::fill(endless.begin() + static_cast<std::ptrdiff_t>(strings.sh_offset), endless.end(), 'S');
		const std::size_t big = 4 << 20;
		const hostile::Library cases[] = {
			{ "section headers moved past the end", moved, false, "section headers lie beyond the end of the file", 3 * moved.size() },
			{ "65535 symbol tables, each spanning 4 MB", HostileElf(65535, SHT_DYNSYM, big, '\0'), false,
				"it has more than one dynamic symbol table", 3 * big },
			{ "87 K symbols whose names never end", endless, true, "", 3 * big },
			{ "symbol tables past the end", cut, false, "its dynamic symbols lie beyond the end of the file", 3 * cut.size() },
			{ "65535 sections of which none holds symbols", HostileElf(65535, SHT_PROGBITS, big, 'S'), true, "", 3 * big },
		};
		hostile::ExpectEachEndsWithinItsBytes(cases, "hostile.so");
	}
#endif
}

#ifndef _WIN32  // in-process in a forked child
namespace
{
	TEST(LoaderServices, ThePerformanceCounterIsTheGamesClock)
	{
		// In a child: the game is process-wide, and so is the plug-in side's resolved counter.
		const auto result = support::RunForked([] {
			sim::GameOptions options;
			options.moduleName = "ClockTest.exe";
			auto& game = sim::Game::Boot(options);
			// Failures leave by exit code, since a gtest failure recorded in the child would not
			// reach the parent: 10 for the frequency, 11 for the first reading, 12 for the reading
			// after the advance. _Exit ends the child without running the test program's exit
			// handlers.
			if (SKSE::WinAPI::QueryPerformanceFrequency() != game.ClockFrequency())
				std::_Exit(10);
			const auto before = SKSE::WinAPI::QueryPerformanceCounter();
			// Equality can hold only because the game's clock stands still between the two
			// readings; it is not the machine's real time.
			if (before != game.Clock())
				std::_Exit(11);
			game.AdvanceClock(12345);
			if (SKSE::WinAPI::QueryPerformanceCounter() != before + 12345)
				std::_Exit(12);
		});
		EXPECT_EQ(result.exitCode, 0) << result.Describe();
	}
}
#endif

namespace
{
#ifndef _WIN32  // boots every runtime in this process; a Windows game is one runtime
	// The game's own file for each runtime, read back by the command as a mod user would.
	TEST(AddressDataCommand, PrintsTheHeaderAndEachIdsOffsetOrAbsent)
	{
		for (const auto& runtime : sim::kRuntimes) {
			SCOPED_TRACE(runtime.Joined('.'));
			support::TempDir dir;
			sim::GameOptions options;
			options.version = runtime;
			options.moduleName = "SkyrimSE.exe";
			auto& game = sim::Game::Boot(options);
			const auto path = game.WriteAddressData(dir.path());
			const auto entries = game.AddressEntries();
			sim::Game::Shutdown();
			ASSERT_GE(entries.size(), 2u);

			const auto [firstId, firstOffset] = entries.front();
			const auto [lastId, lastOffset] = entries.back();
			const auto format = sim::AddressFormatOf(runtime);
			const auto count = format == 5 ? lastId + 1 : entries.size();
			support::Sandbox sandbox;
			const auto result = support::RunProgram(sandbox, { support::SimPath().string(), "address-data", path.string(),
																 std::to_string(firstId), std::to_string(lastId), "0", std::to_string(lastId + 1) });
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
			const auto kind = format == 5 ? "dense table, runtime 1.7" :
			                  format == 2 ? "delta-encoded, runtime 1.6" :
			                                               "delta-encoded, runtime 1.5.97";
			EXPECT_EQ(result.out, fmt::format("format: {} ({})\nversion: {}\nmodule: SkyrimSE.exe\npointer size: 8\ncount: {}\n"
											  "{}: {:#x}\n{}: {:#x}\n0: absent\n{}: absent\n",
									  format, kind, sim::FileVersion(runtime).Joined('.'), count, firstId, firstOffset, lastId,
									  lastOffset, lastId + 1));
		}
	}
#endif

	// What the command prints beyond the plain header: a module name as escapes where it is not
	// plain text, the reader's warnings, and the plug-in's image-size check.
	TEST(AddressDataCommand, ShowsOddNamesWarningsAndOffsetsPastTheImage)
	{
		const REL::GameVersion ae{ 1, 6, 1170, 0 };
		const std::vector<sim::AddressEntry> three{ { 1, 0x10 }, { 2, 0x1000 }, { 3, 0x2000 } };
		const struct
		{
			const char* name;
			std::string bytes;
			std::vector<std::string> args;
			std::vector<std::string> lines;  // each on a line of its own in the output
		} cases[] = {
			{ "escape codes, NUL and a backslash in the name",
				sim::DeltaAddressBytes(2, { ae, std::string{ "Sky\x1b[2Jrim\0.exe\\\x7f\xe9", 18 } }, three), {},
				{ "module: Sky\\x1b[2Jrim\\x00.exe\\\\\\x7f\\xe9" } },
			{ "bytes after the entries", sim::DeltaAddressBytes(2, { ae }, three) + "xy", { "1" },
				{ "warning: 2 bytes after the last entry are ignored", "1: 0x10" } },
			{ "a repeated id", sim::DeltaAddressBytes(2, { ae }, std::vector<sim::AddressEntry>{ { 5, 0x50 }, { 5, 0x40 } }), { "5" },
				{ "warning: 1 entries repeat an earlier id (the first is id 5); each id keeps its first offset in the file",
					"5: 0x50" } },
			{ "offsets past the image", sim::DeltaAddressBytes(2, { ae }, three), { "1", "2", "--image-size", "0x1000" },
				{ "outside an image of 0x1000 bytes: 2 entries (the first is id 2 at 0x1000)", "1: 0x10",
					"2: 0x1000 (outside the image)" } },
			{ "none past the image", sim::DenseAddressBytes({ { 1, 7, 99, 0 } }, three), { "--image-size", "8193" },
				{ "outside an image of 0x2001 bytes: 0 entries" } },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			support::Sandbox sandbox;
			const auto file = sandbox.root.path() / "library.bin";
			support::WriteFile(file, c.bytes);
			std::vector<std::string> argv{ support::SimPath().string(), "address-data", file.string() };
			argv.insert(argv.end(), c.args.begin(), c.args.end());
			const auto result = support::RunProgram(sandbox, argv);
			EXPECT_EQ(result.exitCode, 0) << result.Describe();
			for (const auto& line : c.lines)
				EXPECT_NE(("\n" + result.out).find("\n" + line + "\n"), std::string::npos) << line << "\n" << result.Describe();
		}
	}

	TEST(AddressDataCommand, ExplainsWhatItCannotRead)
	{
		support::Sandbox sandbox;
		const auto bad = sandbox.root.path() / "bad.bin";
		support::WriteFile(bad, std::string{ "\x02\0\0\0\x01\0", 6 });
		const struct
		{
			std::vector<std::string> args;
			int exitCode;
			const char* text;  // on stderr, or on stdout for --help
		} cases[] = {
			{ {}, 2, "needs a FILE" },
			{ { "--help" }, 0, "Usage: tarsivel-sim address-data FILE [ID...]" },
			{ { bad.string(), "12x" }, 2, "not an id: 12x" },
			{ { bad.string(), "--image-size" }, 2, "--image-size needs a size in bytes" },
			{ { (sandbox.root.path() / "missing.bin").string() }, 4, "missing.bin does not exist" },
			{ { sandbox.root.path().string() }, 4, "cannot read" },  // a folder
			{ { bad.string() }, 4, "is no address library we read: the file ends inside its header" },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(::testing::PrintToString(c.args));
			std::vector<std::string> argv{ support::SimPath().string(), "address-data" };
			argv.insert(argv.end(), c.args.begin(), c.args.end());
			const auto result = support::RunProgram(sandbox, argv);
			EXPECT_EQ(result.exitCode, c.exitCode) << result.Describe();
			EXPECT_NE((c.exitCode == 0 ? result.out : result.err).find(c.text), std::string::npos) << result.Describe();
		}
		const auto help = support::RunProgram(sandbox, { support::SimPath().string(), "--help" });
		EXPECT_NE(help.out.find("address-data FILE [ID...]"), std::string::npos) << help.out;
	}
}
