// Where the plug-in's log file lives.
#include "SKSE/Log.h"

#include <system_error>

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
		return log_directory(*documents, SKSE::detail::os::GameExecutableFolder());
	}

	std::filesystem::path log_directory(const std::filesystem::path& documents,
		const std::optional<std::filesystem::path>& gameFolder)
	{
		// Without the Steam library beside the game's executable, the game is GOG's, which keeps
		// its own folder.
		std::error_code missing;
		const bool steam = gameFolder && std::filesystem::exists(*gameFolder / "steam_api64.dll", missing);
		return documents / "My Games" / (steam ? "Skyrim Special Edition" : "Skyrim Special Edition GOG") / "SKSE";
	}
}
