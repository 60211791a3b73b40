#pragma once
// The host ABI: plain records and function pointers that the loader fills and the plug-in reads.
// Both sides are built by the same compiler, so these use the platform's ordinary convention.

#include <cstddef>
#include <cstdint>

#include "REL/Version.h"

#if defined(_WIN32)
#	define SKSE_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#	define SKSE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace SKSE
{
	using PluginHandle = std::uint32_t;
	inline constexpr PluginHandle kInvalidPluginHandle = 0xFFFFFFFF;

	// Filled by the plug-in's query entry point; the host keeps `name` for the life of the process.
	struct PluginInfo
	{
		enum : std::uint32_t { kVersion = 1 };

		std::uint32_t infoVersion;
		const char* name;
		std::uint32_t version;
	};

	// Services a load interface can hand out by id.
	enum class InterfaceID : std::uint32_t
	{
		kMessaging = 1,
		kTrampoline = 2,
	};

	struct QueryInterface
	{
		std::uint32_t hostVersion;     // packed like runtimeVersion
		std::uint32_t runtimeVersion;  // packed: major 24-31, minor 16-23, build 4-15, sub 0-3
		std::uint32_t isEditor;        // nonzero in the game's editor

		[[nodiscard]] bool IsEditor() const noexcept { return isEditor != 0; }
		[[nodiscard]] REL::GameVersion RuntimeVersion() const noexcept { return REL::GameVersion::Unpack(runtimeVersion); }
	};

	struct LoadInterface
	{
		std::uint32_t hostVersion;
		std::uint32_t runtimeVersion;
		std::uint32_t isEditor;
		// Null when the host does not offer the service.
		void* (*queryInterface)(InterfaceID id);
		PluginHandle (*getPluginHandle)();

		[[nodiscard]] bool IsEditor() const noexcept { return isEditor != 0; }
		[[nodiscard]] REL::GameVersion RuntimeVersion() const noexcept { return REL::GameVersion::Unpack(runtimeVersion); }
		[[nodiscard]] void* QueryInterface(InterfaceID id) const noexcept { return queryInterface ? queryInterface(id) : nullptr; }
		[[nodiscard]] PluginHandle GetPluginHandle() const noexcept { return getPluginHandle ? getPluginHandle() : kInvalidPluginHandle; }
	};

	struct MessagingInterface
	{
		struct Message
		{
			const char* sender;
			std::uint32_t type;
			std::uint32_t dataLen;
			void* data;
		};

		enum : std::uint32_t
		{
			kDataLoaded = 8,  // every data file of the game is loaded
		};

		using EventCallback = void (*)(Message* message);

		std::uint32_t interfaceVersion;
		// False when the host refuses the listener.
		bool (*registerListener)(PluginHandle plugin, const char* sender, EventCallback callback);

		// Registers for this plug-in; on refusal logs "Failed to register messaging listener for {}".
		bool RegisterListener(const char* sender, EventCallback callback) const;
	};

	// The host's branch pool: executable space within 2 GB of the game module.
	struct TrampolineInterface
	{
		std::uint32_t interfaceVersion;
		// Null when the pool cannot satisfy the request.
		void* (*allocateFromBranchPool)(PluginHandle plugin, std::size_t size);
	};

	using QueryFunction = bool (*)(const QueryInterface* skse, PluginInfo* info);
	using LoadFunction = bool (*)(const LoadInterface* skse);
	inline constexpr const char* kQueryFunctionName = "SKSEPlugin_Query";
	inline constexpr const char* kLoadFunctionName = "SKSEPlugin_Load";
}
