#pragma once
// The doctor's steps over one game folder, in the order of its report; each adds its lines to
// the diagnosis and leaves what later steps need in the folder's record.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Diagnosis.h"
#include "REL/AddressLibrary.h"
#include "REL/Version.h"
#include "pe/Reader.h"

namespace doctor::detail
{
	namespace fs = std::filesystem;

	struct Folder
	{
		fs::path root;
		// The game's runtime as the script extender reports it: the file version's first three
		// parts and the store's type (0 Steam, 1 GOG).
		REL::GameVersion runtime;
		std::unique_ptr<pe::FileSource> exeFile;
		std::optional<pe::Image> exe;
		std::uint32_t skseVersion{ 0 };  // packed
		// The address library, when it is for this game and can be read.
		std::vector<std::byte> addressBytes;
		std::optional<REL::AddressLibrary> library;
	};

	// "Data/SKSE/Plugins/<name>" under the folder.
	[[nodiscard]] fs::path PluginsFile(const Folder& folder, const std::string& name);
	// "1.6.1170": the three parts a player knows a runtime by.
	[[nodiscard]] std::string Short(const REL::GameVersion& version);
	[[nodiscard]] std::string Plural(std::size_t count, const char* word);

	// Each step returns false when the folder cannot be checked further (diagnosis.unreadable).
	bool CheckGame(Folder& folder, Diagnosis& diagnosis);
	void CheckScriptExtender(Folder& folder, Diagnosis& diagnosis);
	void CheckAddressLibrary(Folder& folder, Diagnosis& diagnosis);
	bool CheckPlugin(Folder& folder, Diagnosis& diagnosis);
	void CheckSettings(Folder& folder, Diagnosis& diagnosis);
	bool CheckSites(Folder& folder, Diagnosis& diagnosis);
}
