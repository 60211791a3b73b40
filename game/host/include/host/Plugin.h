#pragma once
// Loading a plug-in library and calling its two entry points.

#include <filesystem>
#include <optional>
#include <string>

#include "SKSE/Interfaces.h"

namespace host
{
	struct Plugin
	{
		void* library{ nullptr };
		SKSE::QueryFunction query{ nullptr };
		SKSE::LoadFunction load{ nullptr };
	};

	struct LoadedPlugin
	{
		std::optional<Plugin> plugin;
		std::string error;  // set when plugin is empty
	};

	// dlopen with RTLD_NOW | RTLD_LOCAL; the library is never closed.
	[[nodiscard]] LoadedPlugin OpenPlugin(const std::filesystem::path& path);
}
