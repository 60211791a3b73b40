// Writing a game folder as a player has one: the game's executable as a PE file holding the
// booted build's code at its offsets, the script extender's files, the address library, the
// plug-in and its INI. The same bytes on every system, so the doctor reads them without any of
// Windows.
#include "MakeGame.h"

#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "host/ExitCodes.h"
#include "host/Plugin.h"
#include "host/System.h"
#include "pe/Writer.h"
#include "sim/AddressData.h"
#include "sim/Game.h"
#include "sim/Runtimes.h"

namespace doctor
{
	namespace fs = std::filesystem;

	namespace
	{
		constexpr std::uint64_t kGameImageBase = 0x140000000;  // the real executable's preferred base

		pe::FileVersion FileVersionOf(const REL::GameVersion& version)
		{
			return { version.major, version.minor, version.build, version.sub };
		}

		// The booted build as its executable file: the code and data at the module offsets the
		// address library gives, the version resource in the data's unused half, and empty
		// sections over the rest of the module, so the file's image is the module's size.
		std::vector<std::uint8_t> GameExecutable(const sim::Game& game)
		{
			const auto layout = game.File();
			const auto version = sim::FileVersion(game.Version());
			pe::ImageSpec spec;
			spec.imageBase = kGameImageBase;
			// An empty or reversed range adds no section, so callers need not check whether there
			// is a gap. The section carries no bytes of its own, only an address range, so it adds
			// size to the image but no contents to the file.
			const auto filler = [&](std::uint64_t from, std::uint64_t to) {
				if (to > from)
					spec.sections.push_back({ ".bss", static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from), {},
						pe::kSectionUninitialised | pe::kSectionRead | pe::kSectionWrite });
			};
			// Covers the addresses between the first section boundary and the code. Sections are
			// added in rising address order here: filler, code, data, filler.
			filler(pe::kSectionAlignment, layout.codeOffset);
			spec.sections.push_back({ ".text", static_cast<std::uint32_t>(layout.codeOffset),
				static_cast<std::uint32_t>(layout.code.size()), { layout.code.begin(), layout.code.end() },
				pe::kSectionCode | pe::kSectionExecute | pe::kSectionRead });
			// Resource data entries in a PE file hold addresses relative to the image, not to the
			// section. The resource is therefore built for the very address it is copied to, and
			// resourceRva has to agree with the copy's place at dataUnused.
			const auto resourceRva = static_cast<std::uint32_t>(layout.dataOffset + layout.dataUnused);
			const auto resource = pe::VersionResource(FileVersionOf(version), false, resourceRva);
			// Zeroed first, so all of the section but the resource reads as zero. The resource
			// must fit in the dataSize - dataUnused bytes after its start.
			std::vector<std::uint8_t> data(layout.dataSize, 0);
			std::copy(resource.begin(), resource.end(), data.begin() + static_cast<std::ptrdiff_t>(layout.dataUnused));
			spec.sections.push_back({ ".data", static_cast<std::uint32_t>(layout.dataOffset), static_cast<std::uint32_t>(layout.dataSize),
				std::move(data), pe::kSectionData | pe::kSectionRead | pe::kSectionWrite });
			spec.resources = { resourceRva, static_cast<std::uint32_t>(resource.size()) };
			const auto end = layout.dataOffset + layout.dataSize;
			filler(end, game.ModuleSize());
			// The larger of the two ends is taken. If the data ends at 0x3000 and the module is
			// 0x5000 long, the filler covers 0x3000 to 0x5000 and the image is 0x5000; if the
			// module ended earlier, there would be no filler and the data's end would count.
			spec.sizeOfImage = static_cast<std::uint32_t>(std::max<std::uint64_t>(end, game.ModuleSize()));
			return pe::WriteImage(spec);
		}

		// A program or library of the script extender: a return instruction and a version resource.
		std::vector<std::uint8_t> ExtenderFile(const REL::GameVersion& version, bool dll)
		{
			// Each section gets a page of its own, and kResources serves as the section's address,
			// the base the resource is built for and the directory entry. All three must stay
			// equal.
			constexpr std::uint32_t kCode = 0x1000;
			constexpr std::uint32_t kResources = 0x2000;
			pe::ImageSpec spec;
			// The usual preferred bases of 64-bit DLLs and programs on Windows.
			spec.imageBase = dll ? 0x180000000 : 0x140000000;
			spec.dll = dll;
			const auto resource = pe::VersionResource(FileVersionOf(version), dll, kResources);
			spec.sections.push_back({ ".text", kCode, 1, { 0xC3 }, pe::kSectionCode | pe::kSectionExecute | pe::kSectionRead });
			spec.sections.push_back({ ".rsrc", kResources, static_cast<std::uint32_t>(resource.size()), resource,
				pe::kSectionData | pe::kSectionRead });
			spec.resources = { kResources, static_cast<std::uint32_t>(resource.size()) };
			return pe::WriteImage(spec);
		}

		bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::ostream& err)
		{
			std::error_code error;
			// The result is not looked at here: if the folder could not be made, opening the file
			// fails and the test below reports it.
			fs::create_directories(path.parent_path(), error);
			std::ofstream out{ path, std::ios::binary | std::ios::trunc };
			out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
			// Closing flushes what is still buffered, so a full disk shows in the stream's state.
			// Testing before the close could miss it.
			out.close();
			if (!out) {
				err << "tarsivel-sim make-game: cannot write " << path.string() << '\n';
				return false;
			}
			return true;
		}

		// `from` copied to `to`; a missing or odd source is the input's fault, a failed copy the output's.
		int CopyInto(const fs::path& from, const fs::path& to, std::ostream& err)
		{
			std::error_code error;
			// status() follows links, so a link to a plain file is accepted. A missing file comes
			// back as not_found rather than as an exception.
			const auto type = fs::status(from, error).type();
			if (type != fs::file_type::regular) {
				err << "tarsivel-sim make-game: cannot use " << from.string() << ": "
					<< (type == fs::file_type::not_found ? "it does not exist" : type == fs::file_type::directory ? "it is a folder"
																												: "it is not a plain file")
					<< '\n';
				return host::kExitBadInput;
			}
			fs::create_directories(to.parent_path(), error);
			// The copy is tried only if the folder was made, so `error` holds the first failure
			// and one test covers both steps. An existing target is replaced, which lets make-game
			// run again on the same folder.
			if (!error)
				fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
			if (error) {
				err << "tarsivel-sim make-game: cannot write " << to.string() << ": " << error.message() << '\n';
				// The same exit code as for a bad source; only the message tells the two apart.
				return host::kExitBadInput;
			}
			return host::kExitOk;
		}
	}

	// Boots the simulated game first, then writes the executables, the store's files, the address
	// library, the plug-in and the INI in that order. The first failure ends it with a message on
	// `err` and leaves the files written so far in place, so a folder is complete only when
	// kExitOk is returned.
	int MakeGame(const GameFolder& request, const fs::path& program, std::ostream& out, std::ostream& err)
	{
		const auto& options = request.options;
		const auto& dir = request.folder;
		std::error_code error;
		fs::create_directories(dir, error);
		if (error || !fs::is_directory(dir, error)) {
			err << "tarsivel-sim make-game: cannot create " << dir.string() << (error ? ": " + error.message() : std::string{}) << '\n';
			return host::kExitBadInput;
		}
		// A pointer, because the reference Boot() returns is needed after the try block. Nothing
		// here deletes the game.
		sim::Game* game = nullptr;
		try {
			sim::GameOptions boot;
			boot.version = options.runtime;
			boot.sites = options.sites;
			game = &sim::Game::Boot(boot);
		} catch (const std::exception& e) {
			err << "tarsivel-sim make-game: cannot boot the game: " << e.what() << '\n';
			return host::kExitSetup;
		}

		const auto runtime = options.runtime.Joined('.');
		// The version comes from the same two host functions that CheckScriptExtender() uses for
		// its default, so the files written here agree with what the doctor expects for that era.
		const auto extender = REL::GameVersion::Unpack(host::ScriptExtenderVersion(host::LoaderEraOf(options.runtime)));
		const auto dll = fmt::format("skse64_{}_{}_{}.dll", options.runtime.major, options.runtime.minor, options.runtime.build);
		const auto plugins = dir / "Data" / "SKSE" / "Plugins";
		// || stops at the first write that fails, and WriteBytes() has already said which file it
		// was.
		if (!WriteBytes(dir / "SkyrimSE.exe", GameExecutable(*game), err) ||
			!WriteBytes(dir / "skse64_loader.exe", ExtenderFile(extender, false), err) ||
			!WriteBytes(dir / dll, ExtenderFile(extender, true), err))
			return host::kExitBadInput;
		try {
			game->WriteStoreFiles(dir);
			// Skipped when a file was given, since that one is copied to the address library's
			// place below.
			if (options.writeAddressData && !options.addressData)
				game->WriteAddressData(dir);
		} catch (const std::exception& e) {
			err << "tarsivel-sim make-game: " << e.what() << '\n';
			return host::kExitBadInput;
		}
		const auto addressFile = plugins / sim::AddressFileName(options.runtime);
		if (options.addressData) {
			if (const int code = CopyInto(*options.addressData, addressFile, err); code != host::kExitOk)
				return code;
		} else if (!options.writeAddressData) {
			// A folder written earlier may still hold the file, and --no-address-data has to leave
			// none. Removing a file that is not there is no error.
			fs::remove(addressFile, error);
		}
		// Without --plugin, the library beside the running program is taken. Whatever its name
		// there, it is copied as Tarsivel.dll, the name the doctor's usage gives.
		const auto plugin = options.plugin ? *options.plugin : program.parent_path() / host::PluginFileName();
		if (const int code = CopyInto(plugin, plugins / "Tarsivel.dll", err); code != host::kExitOk)
			return code;
		if (const int code = CopyInto(request.ini, plugins / "Tarsivel.ini", err); code != host::kExitOk)
			return code;

		out << fmt::format("wrote the game folder {} for runtime {} ({}):\n", dir.string(), runtime,
			options.runtime.sub == sim::kGOG ? "GOG" : "Steam");
		out << fmt::format("  SkyrimSE.exe, file version {}, with the game's code at its offsets\n", sim::FileVersion(options.runtime).Joined('.'));
		out << fmt::format("  skse64_loader.exe and {}, script extender {}.{}.{}\n", dll, extender.major, extender.minor, extender.build);
		// Named only when the options ask for address data, with its source added when it was
		// copied from a file.
		if (options.writeAddressData)
			out << fmt::format("  Data/SKSE/Plugins/{}{}\n", sim::AddressFileName(options.runtime),
				options.addressData ? ", copied from " + options.addressData->string() : std::string{});
		out << fmt::format("  Data/SKSE/Plugins/Tarsivel.dll, copied from {}\n", plugin.string());
		out << fmt::format("  Data/SKSE/Plugins/Tarsivel.ini, copied from {}\n", request.ini.string());
		return host::kExitOk;
	}
}
