// dlopen of a plug-in library: it finds the host's Windows stand-ins among the program's symbols.
#include <dlfcn.h>

#include <fmt/format.h>

#include "host/Plugin.h"

namespace host
{
	// Opens the library and looks up its load function, and its query function if needsQuery is
	// set; otherwise query stays null. A required function that is missing gives an error instead
	// of a plug-in.
	LoadedPlugin OpenPlugin(const std::filesystem::path& path, bool needsQuery)
	{
		// RTLD_NOW makes an unresolved function fail here, with a message, not at its first call.
		void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (!library) {
			const char* reason = ::dlerror();
			return { std::nullopt, fmt::format("cannot load {}: {}", path.string(), reason ? reason : "unknown error") };
		}
		Plugin plugin{ library, nullptr, reinterpret_cast<SKSE::LoadFunction>(::dlsym(library, SKSE::kLoadFunctionName)) };
		if (needsQuery)
			plugin.query = reinterpret_cast<SKSE::QueryFunction>(::dlsym(library, SKSE::kQueryFunctionName));
		if (!plugin.load || (needsQuery && !plugin.query))
			return { std::nullopt, fmt::format("{} does not appear to be an SKSE plugin", path.filename().string()) };
		return { plugin, {} };
	}
}
