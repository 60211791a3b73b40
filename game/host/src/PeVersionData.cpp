// Reading a plug-in's version record from a DLL file on any system, as the newer loaders do:
// the export SKSEPlugin_Version, then its bytes through the section that holds them. Loading
// the DLL would run its code first, which the loader must not do.
#include <fmt/format.h>

#include "host/Plugin.h"
#include "pe/Reader.h"

namespace host
{
	VersionDataRead ReadPeVersionData(pe::Source& file, const std::filesystem::path& path)
	{
		auto opened = pe::Image::Open(file);
		if (!opened.image)
			return { false, std::nullopt, fmt::format("cannot load {}: not a 64-bit library ({})", path.string(), opened.error) };
		auto& image = *opened.image;
		const auto found = image.FindExport(SKSE::kVersionDataName);
		if (!found.error.empty())
			return { false, std::nullopt, fmt::format("cannot load {}: {}", path.string(), found.error) };
		SKSE::PluginVersionData data{};
		if (!found.rva || !image.ReadRva(*found.rva, data))
			return { true, std::nullopt, {} };
		return { true, data, {} };
	}
}
