#pragma once
// The version record a plug-in exports as data under the name SKSEPlugin_Version. Hosts of
// runtime 1.6 and later read it from the library file before running any of its code, and load
// only libraries that carry it; it is laid out byte for byte as they read it.

#include <cstddef>
#include <cstdint>

namespace SKSE
{
	struct PluginVersionData
	{
		enum : std::uint32_t { kVersion = 1 };

		// versionIndependence bits.
		enum : std::uint32_t
		{
			kAddressLibraryPostAE = 1 << 0,  // finds game locations through the address library
			kSignatures = 1 << 1,            // finds them by scanning for byte signatures
			kStructsPost629 = 1 << 2,        // reads game layouts as 1.6.629 and later have them
		};
		// versionIndependenceEx bits.
		enum : std::uint32_t
		{
			kNoStructUse = 1 << 0,         // reads no game layout at all
			kAddressLibraryV5 = 1 << 1,    // reads the dense address library of runtime 1.7
		};

		std::uint32_t dataVersion;               // 000
		std::uint32_t pluginVersion;             // 004
		char pluginName[256];                    // 008
		char author[256];                        // 108
		char supportEmail[252];                  // 208
		std::uint32_t versionIndependenceEx;     // 304
		std::uint32_t versionIndependence;       // 308
		std::uint32_t compatibleVersions[16];    // 30C zero-terminated packed runtime versions
		std::uint32_t seVersionRequired;         // 34C packed script-extender version
	};
	static_assert(sizeof(PluginVersionData) == 0x350);
	static_assert(offsetof(PluginVersionData, pluginVersion) == 0x004);
	static_assert(offsetof(PluginVersionData, pluginName) == 0x008);
	static_assert(offsetof(PluginVersionData, author) == 0x108);
	static_assert(offsetof(PluginVersionData, supportEmail) == 0x208);
	static_assert(offsetof(PluginVersionData, versionIndependenceEx) == 0x304);
	static_assert(offsetof(PluginVersionData, versionIndependence) == 0x308);
	static_assert(offsetof(PluginVersionData, compatibleVersions) == 0x30C);
	static_assert(offsetof(PluginVersionData, seVersionRequired) == 0x34C);

	// `text` copied into a fixed field, cut to leave its terminating NUL.
	template <std::size_t N>
	constexpr void CopyField(char (&field)[N], const char* text) noexcept
	{
		std::size_t i = 0;
		for (; text && text[i] && i + 1 < N; ++i)
			field[i] = text[i];
		for (; i < N; ++i)
			field[i] = '\0';
	}
}
