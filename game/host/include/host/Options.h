#pragma once
// The loader's command line.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "REL/Version.h"
#include "host/Game.h"
#include "sim/Sites.h"

namespace host
{
	struct Options
	{
		REL::GameVersion runtime{ 1, 6, 1170, 0 };
		bool editor{ false };
		std::optional<std::filesystem::path> gameDir;    // none: a fresh temporary folder
		std::optional<std::filesystem::path> documents;  // the plug-in's Documents folder (PointDocumentsAt)
		std::optional<std::filesystem::path> ini;        // copied to Data/SKSE/Plugins/Tarsivel.ini
		std::optional<std::filesystem::path> plugin;     // none: Tarsivel.so or Tarsivel.dll beside the program
		// The address data file: the game's own unless replaced by a file or left out.
		std::optional<std::filesystem::path> addressData;
		bool writeAddressData{ true };
		std::vector<std::uint32_t> messages;             // delivered before the data-loaded message
		bool refuseListeners{ false };
		bool offerBranchPool{ true };
		std::size_t branchPoolSize{ 1 << 16 };
		sim::SiteOptions sites;  // the game build's hook sites
		bool debugger{ true };   // the game says a debugger is attached
		bool help{ false };
	};

	struct ParsedOptions
	{
		std::optional<Options> options;
		std::string error;  // set when options is empty
	};

	[[nodiscard]] ParsedOptions ParseOptions(const std::vector<std::string>& args);
	[[nodiscard]] std::string Usage(const std::string& program);
	// Whether the loader's option `name` takes a value (--runtime VERSION), for the commands
	// that pass the loader's options on.
	[[nodiscard]] bool TakesValue(std::string_view name);
	// "1.6.1170.0" -> the version; nullopt when malformed.
	[[nodiscard]] std::optional<REL::GameVersion> ParseVersion(const std::string& text);
}
