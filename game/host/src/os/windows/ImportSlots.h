#pragma once
// A loaded module's import slots pointed at other functions, by the imported function's name.
// The game hands a plug-in its services this way, and the Windows suite does the same to a
// plug-in it loads itself.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

#include "HostWin32.h"

namespace host::win32
{
	struct ImportReplacement
	{
		std::string_view name;
		const void* function;
	};

	// Every slot of `module`'s import table that imports, by name and from whichever DLL, a
	// function named in `replacements` now calls that replacement. Returns how many were.
	std::size_t ReplaceImports(HMODULE module, std::span<const ImportReplacement> replacements);

	// `folder` as a replacement of SHGetKnownFolderPath answers: a copy the caller frees with
	// CoTaskMemFree.
	HRESULT AnswerKnownFolder(const std::filesystem::path& folder, PWSTR* path);
}
