// Where the plug-in's log file lives.
#include "SKSE/Log.h"

#include "SKSE/detail/OS.h"

namespace SKSE::log
{
	std::optional<std::filesystem::path> log_directory()
	{
		auto documents = SKSE::detail::os::DocumentsFolder();
		if (!documents) {
			error("failed to get known folder path");
			return std::nullopt;
		}
		// Only composes the path; nothing here creates the folders or checks that they exist.
		return *documents / "My Games" / "Skyrim Special Edition" / "SKSE";
	}
}
