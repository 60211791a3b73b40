// Which address library a runtime ships, and the game writing its own.
#include "sim/AddressData.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "Internal.h"
#include "sim/Game.h"

namespace sim
{
	// Chooses by the minor number alone: 1.5.97 gives 1, 1.6.353 gives 2 and 1.7.104 gives 5. The
	// major number is not looked at.
	std::int32_t AddressFormatOf(const REL::GameVersion& version) noexcept
	{
		return version.minor >= 7 ? 5 : version.minor == 6 ? 2 : 1;
	}

	std::string AddressFileName(const REL::GameVersion& version)
	{
		// The game links nothing of the kit, so it joins the parts itself.
		std::string name = version.minor >= 6 ? "versionlib" : "version";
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

		// The table is written from the booted image's own addresses, each turned into an offset
		// from the module, so the file describes exactly this image.
		std::vector<AddressEntry> entries;
		for (const auto& [id, offset] : state().addresses)
			entries.push_back({ id, state().image.ModuleOffset(offset) });
		const auto bytes = AddressBytes({ state().options.version, state().moduleName }, entries);
		std::ofstream out{ path, std::ios::binary | std::ios::trunc };
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		// A failed open leaves the stream failed too, so this one test also covers a path that
		// could not be opened.
		if (!out)
			throw std::runtime_error("sim: cannot write " + path.string());
		return path;
	}
}
