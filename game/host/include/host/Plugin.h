#pragma once
// Finding and loading a plug-in library the way each era's script extender does.
//   1.5.97 (script extender 2.0.x): load the library; it must export the query and the load;
//     call the query, check the name it gives, then call the load.
//   1.6.x and 1.7.x (2.1.2 on): read the exported version record from the file before any of
//     the library's code runs, refuse by its rules, then load the library and call only the load.
//     1.7.x adds one rule: a plug-in using the address library must declare its new format.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "SKSE/Interfaces.h"
#include "pe/Source.h"
#include "SKSE/PluginVersionData.h"

namespace host
{
	enum class LoaderEra
	{
		kQueryAndLoad,     // runtime 1.5.97
		kVersionData,      // runtime 1.6.x
		kVersionDataV5,    // runtime 1.7.x
	};

	[[nodiscard]] LoaderEra LoaderEraOf(const REL::GameVersion& runtime) noexcept;
	// The packed version of the era's script extender: 2.0.20, 2.2.6 or 2.3.1.
	[[nodiscard]] std::uint32_t ScriptExtenderVersion(LoaderEra era) noexcept;

	struct Plugin
	{
		void* library{ nullptr };
		SKSE::QueryFunction query{ nullptr };  // null when the era never asks for it
		SKSE::LoadFunction load{ nullptr };
	};

	struct LoadedPlugin
	{
		std::optional<Plugin> plugin;
		std::string error;  // set when plugin is empty
	};

	// dlopen with RTLD_NOW | RTLD_LOCAL; the library is never closed. With `needsQuery`, a
	// library without both entry points "does not appear to be an SKSE plugin".
	[[nodiscard]] LoadedPlugin OpenPlugin(const std::filesystem::path& path, bool needsQuery);

	struct VersionDataRead
	{
		bool readable{ false };  // false: the file is no library at all (see error)
		std::optional<SKSE::PluginVersionData> data;  // none: the library exports no record
		std::string error;
		std::uint64_t bytesRead{ 0 };  // of the file, by the reader: never much more than its length
	};

	// The exported SKSEPlugin_Version record, read from the ELF file's dynamic symbols and the
	// section that holds it (on Windows the DLL's export table); nothing of the library is loaded
	// or run. A file whose tables contradict its size is no library (readable false, with the
	// reason).
	[[nodiscard]] VersionDataRead ReadVersionData(const std::filesystem::path& path);

	// The record of a DLL file open in `file`, on any system: what the Windows loader reads, and
	// what the doctor reads of a player's Tarsivel.dll wherever it runs.
	[[nodiscard]] VersionDataRead ReadPeVersionData(pe::Source& file, const std::filesystem::path& path);

	struct HostFacts
	{
		REL::GameVersion runtime;
		std::uint32_t skseVersion{ 0 };
		std::filesystem::path gameDir;  // where Data/SKSE/Plugins is
	};

	// The first rule the record breaks, in the host's words ("disabled, ..."); empty when the
	// plug-in may be loaded.
	[[nodiscard]] std::string CheckVersionData(const SKSE::PluginVersionData& data, LoaderEra era, const HostFacts& facts);
}
