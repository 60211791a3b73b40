// The Windows loader reads a plug-in's version record from the DLL's export table with the PE
// reader that every system shares (src/PeVersionData.cpp).
#include <system_error>

#include <fmt/format.h>

#include "../../FilePieces.h"
#include "host/Plugin.h"

namespace host
{
	VersionDataRead ReadVersionData(const std::filesystem::path& path)
	{
		std::error_code error;
		if (!std::filesystem::is_regular_file(path, error))
			return { false, std::nullopt, fmt::format("cannot load {}: no such file", path.string()) };
		FilePieces file{ path };
		if (!file.good())
			return { false, std::nullopt, fmt::format("cannot load {}: not a 64-bit library", path.string()) };
		auto read = ReadPeVersionData(file, path);
		read.bytesRead = file.bytesRead();
		return read;
	}
}
