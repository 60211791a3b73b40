// dlopen of a plug-in library and look-up of its entry points.
#include "host/Plugin.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace host
{
	LoadedPlugin OpenPlugin(const std::filesystem::path& path)
	{
		void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (!library) {
			const char* reason = ::dlerror();
			return { std::nullopt, fmt::format("cannot load {}: {}", path.string(), reason ? reason : "unknown error") };
		}
		Plugin plugin{ library,
			reinterpret_cast<SKSE::QueryFunction>(::dlsym(library, SKSE::kQueryFunctionName)),
			reinterpret_cast<SKSE::LoadFunction>(::dlsym(library, SKSE::kLoadFunctionName)) };
		if (!plugin.query || !plugin.load)
			return { std::nullopt, fmt::format("{} does not export {} and {}", path.string(), SKSE::kQueryFunctionName, SKSE::kLoadFunctionName) };
		return { plugin, {} };
	}
}
