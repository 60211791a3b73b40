#pragma once
// The host ABI: plain records and function pointers that the loader fills and the plug-in reads,
// laid out byte for byte as the script extender lays them out. Every function pointer here is
// called across the boundary with the platform's ordinary convention (x64 on Windows).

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

	// Filled by the plug-in's query entry point (1.5.97 hosts); the host keeps `name` for the
	// life of the process. Newer hosts build it themselves from the version record.
	struct PluginInfo
	{
		enum : std::uint32_t { kVersion = 1 };

		std::uint32_t infoVersion;  // 00
		std::uint32_t pad04;        // 04
		const char* name;           // 08
		std::uint32_t version;      // 10
		std::uint32_t pad14;        // 14
	};
	static_assert(sizeof(PluginInfo) == 0x18);
	static_assert(offsetof(PluginInfo, name) == 0x08);
	static_assert(offsetof(PluginInfo, version) == 0x10);

	// Services the host hands out by id (QueryInterface).
	enum class InterfaceID : std::uint32_t
	{
		kInvalid = 0,
		kScaleform = 1,
		kPapyrus = 2,
		kSerialization = 3,
		kTask = 4,
		kMessaging = 5,
		kObject = 6,
		kTrampoline = 7,
	};

	// The record both entry points receive.
	struct SKSEInterface
	{
		std::uint32_t skseVersion;     // 00 packed like runtimeVersion
		std::uint32_t runtimeVersion;  // 04 packed: major 24-31, minor 16-23, build 4-15, sub 0-3; 0 in the editor
		std::uint32_t editorVersion;   // 08
		std::uint32_t isEditor;        // 0C nonzero in the game's editor
		// Null when the host does not offer the service.
		void* (*queryInterface)(InterfaceID id);                 // 10
		PluginHandle (*getPluginHandle)();                       // 18
		std::uint32_t (*getReleaseIndex)();                      // 20
		const PluginInfo* (*getPluginInfo)(const char* name);    // 28

		[[nodiscard]] bool IsEditor() const noexcept { return isEditor != 0; }
		[[nodiscard]] REL::GameVersion RuntimeVersion() const noexcept { return REL::GameVersion::Unpack(runtimeVersion); }
		[[nodiscard]] void* QueryInterface(InterfaceID id) const noexcept { return queryInterface ? queryInterface(id) : nullptr; }
		[[nodiscard]] PluginHandle GetPluginHandle() const noexcept { return getPluginHandle ? getPluginHandle() : kInvalidPluginHandle; }
	};
	static_assert(sizeof(SKSEInterface) == 0x30);
	static_assert(offsetof(SKSEInterface, runtimeVersion) == 0x04);
	static_assert(offsetof(SKSEInterface, isEditor) == 0x0C);
	static_assert(offsetof(SKSEInterface, queryInterface) == 0x10);
	static_assert(offsetof(SKSEInterface, getPluginHandle) == 0x18);
	static_assert(offsetof(SKSEInterface, getPluginInfo) == 0x28);

	// The query and the load receive the same record.
	using QueryInterface = SKSEInterface;
	using LoadInterface = SKSEInterface;

	struct MessagingInterface
	{
		enum : std::uint32_t { kVersion = 2 };

		struct Message
		{
			const char* sender;    // 00
			std::uint32_t type;    // 08
			std::uint32_t dataLen; // 0C
			void* data;            // 10
		};

		enum : std::uint32_t
		{
			kPostLoad = 0,
			kPostPostLoad = 1,
			kPreLoadGame = 2,
			kPostLoadGame = 3,
			kSaveGame = 4,
			kDeleteGame = 5,
			kInputLoaded = 6,
			kNewGame = 7,
			kDataLoaded = 8,  // every data file of the game is loaded
		};

		using EventCallback = void (*)(Message* message);

		std::uint32_t interfaceVersion;  // 00
		std::uint32_t pad04;             // 04
		// False when the host refuses the listener.
		bool (*registerListener)(PluginHandle listener, const char* sender, EventCallback callback);  // 08
		bool (*dispatch)(PluginHandle sender, std::uint32_t type, void* data, std::uint32_t dataLen,
			const char* receiver);                                                                    // 10
		void* (*getEventDispatcher)(std::uint32_t dispatcherId);                                      // 18

		// Registers for this plug-in; on refusal logs "Failed to register messaging listener for {}".
		bool RegisterListener(const char* sender, EventCallback callback) const;
	};
	static_assert(sizeof(MessagingInterface::Message) == 0x18);
	static_assert(offsetof(MessagingInterface::Message, type) == 0x08);
	static_assert(offsetof(MessagingInterface::Message, dataLen) == 0x0C);
	static_assert(offsetof(MessagingInterface::Message, data) == 0x10);
	static_assert(sizeof(MessagingInterface) == 0x20);
	static_assert(offsetof(MessagingInterface, registerListener) == 0x08);
	static_assert(offsetof(MessagingInterface, dispatch) == 0x10);
	static_assert(offsetof(MessagingInterface, getEventDispatcher) == 0x18);

	// The host's branch pool: executable space within 2 GB of the game module.
	struct TrampolineInterface
	{
		enum : std::uint32_t { kVersion = 1 };

		std::uint32_t interfaceVersion;  // 00
		std::uint32_t pad04;             // 04
		// Null when the pool cannot satisfy the request.
		void* (*allocateFromBranchPool)(PluginHandle plugin, std::size_t size);  // 08
		void* (*allocateFromLocalPool)(PluginHandle plugin, std::size_t size);   // 10
	};
	static_assert(sizeof(TrampolineInterface) == 0x18);
	static_assert(offsetof(TrampolineInterface, allocateFromBranchPool) == 0x08);
	static_assert(offsetof(TrampolineInterface, allocateFromLocalPool) == 0x10);

	using QueryFunction = bool (*)(const SKSEInterface* skse, PluginInfo* info);
	using LoadFunction = bool (*)(const SKSEInterface* skse);
	inline constexpr const char* kQueryFunctionName = "SKSEPlugin_Query";
	inline constexpr const char* kLoadFunctionName = "SKSEPlugin_Load";
	inline constexpr const char* kVersionDataName = "SKSEPlugin_Version";
}
