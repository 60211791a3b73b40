// Which address library a runtime ships, and the game writing its own.
#include "sim/AddressData.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "State.h"
#include "sim/Game.h"
#include "sim/Runtimes.h"

namespace sim
{
	std::int32_t AddressFormatOf(const REL::GameVersion& version) noexcept
	{
		// The two AE eras share format 2. k17 leaves the switch and gets 5, the dense format, as
		// would a value outside the named eras.
		switch (REL::EraOf(version)) {
		case REL::Era::kSE:
			return 1;
		case REL::Era::kAEBefore629:
		case REL::Era::kAE629:
			return 2;
		case REL::Era::k17:
			break;
		}
		return 5;
	}

	std::string AddressFileName(const REL::GameVersion& runtime)
	{
		// Named after the executable's file version; the game links nothing of the kit, so it
		// joins the parts itself.
		const auto version = FileVersion(runtime);
		std::string name = REL::EraOf(version) == REL::Era::kSE ? "version" : "versionlib";
		for (const auto part : { version.major, version.minor, version.build, version.sub }) {
			name += '-';
			name += std::to_string(part);
		}
		return name + ".bin";
	}

	std::string AddressBytes(const AddressHeader& header, std::span<const AddressEntry> entries)
	{
		const auto format = AddressFormatOf(header.version);
		return format == 5 ? DenseAddressBytes(header, entries) : DeltaAddressBytes(format, header, entries);
	}

	std::filesystem::path Game::WriteAddressData(const std::filesystem::path& gameDir) const
	{
		const auto folder = gameDir / "Data" / "SKSE" / "Plugins";
		std::filesystem::create_directories(folder);
		const auto path = folder / AddressFileName(state().options.version);

		std::vector<AddressEntry> entries;
		// The state keeps offsets into the image; the library file needs them as ModuleOffset
		// translates them.
		for (const auto& [id, offset] : state().addresses)
			entries.push_back({ id, state().image.ModuleOffset(offset) });
		const auto bytes = AddressBytes({ FileVersion(state().options.version), state().moduleName }, entries);
		// Binary mode matters on Windows, where text mode would turn each 0x0A byte of the table
		// into two.
		std::ofstream out{ path, std::ios::binary | std::ios::trunc };
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		// A failed open ends here too, since writing to a failed stream leaves it failed.
		if (!out)
			throw std::runtime_error("sim: cannot write " + path.string());
		return path;
	}
}
