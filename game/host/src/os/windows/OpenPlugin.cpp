// LoadLibraryW and GetProcAddress of a plug-in DLL, which then gets the game's services in its
// import slots before any entry point of it runs.
#include "HostWin32.h"

#include <fmt/format.h>

#include "host/Plugin.h"

namespace host
{
	namespace
	{
		std::string ErrorText(DWORD code)
		{
			char* text = nullptr;
			const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
				FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
			std::string message = length && text ? std::string{ text, length } : fmt::format("error {}", code);
			if (text)
				::LocalFree(text);
			while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
				message.pop_back();
			return message;
		}

		template <class F>
		F Entry(HMODULE library, const char* name)
		{
			return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
		}
	}

	LoadedPlugin OpenPlugin(const std::filesystem::path& path, bool needsQuery)
	{
		// The plug-in's own folder first for any DLL it needs, as the script extender loads it.
		const HMODULE library = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
		if (!library)
			return { std::nullopt, fmt::format("cannot load {}: {}", path.string(), ErrorText(::GetLastError())) };
		Plugin plugin{ library, nullptr, Entry<SKSE::LoadFunction>(library, SKSE::kLoadFunctionName) };
		if (needsQuery)
			plugin.query = Entry<SKSE::QueryFunction>(library, SKSE::kQueryFunctionName);
		if (!plugin.load || (needsQuery && !plugin.query))
			return { std::nullopt, fmt::format("{} does not appear to be an SKSE plugin", path.filename().string()) };
		win32::ConnectImports(library);
		return { plugin, {} };
	}
}
