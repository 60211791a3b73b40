// The host's interfaces. Plug-ins reach them through plain function pointers, so the state
// they serve is process-wide.
#include "host/Services.h"

#include <string>
#include <vector>

#include "SKSE/Trampoline.h"

namespace host
{
	namespace
	{
		// Handle 0 is the script extender itself; the one plug-in comes next.
		constexpr SKSE::PluginHandle kPluginHandle = 1;

		struct Listener
		{
			SKSE::PluginHandle plugin;
			std::string sender;
			SKSE::MessagingInterface::EventCallback callback;
		};

		struct BranchPool
		{
			std::byte* data{ nullptr };
			std::size_t size{ 0 };
			std::size_t used{ 0 };
		};

		struct State
		{
			ServiceOptions options;
			SKSE::SKSEInterface skse{};
			SKSE::MessagingInterface messaging{};
			SKSE::TrampolineInterface trampoline{};
			std::vector<Listener> listeners;
			BranchPool pool;
		};

		State& Host()
		{
			static State state;
			return state;
		}

		bool RegisterListener(SKSE::PluginHandle plugin, const char* sender, SKSE::MessagingInterface::EventCallback callback)
		{
			auto& host = Host();
			// Refused for a handle the host never gave out and for a missing handler.
			if (host.options.refuseListeners || plugin != kPluginHandle || !callback)
				return false;
			host.listeners.push_back({ plugin, sender ? sender : "", callback });
			return true;
		}

		void* AllocateFromBranchPool(SKSE::PluginHandle, std::size_t size)
		{
			auto& pool = Host().pool;
			if (!pool.data && pool.size > 0) {
				const auto& options = Host().options;
				pool.data = static_cast<std::byte*>(
					SKSE::AllocateNear(options.moduleBase, options.moduleSize, pool.size));
				if (!pool.data)
					pool.size = 0;
			}
			if (size == 0 || size > pool.size - pool.used)
				return nullptr;
			void* block = pool.data + pool.used;
			pool.used += size;
			return block;
		}

		void* QueryInterface(SKSE::InterfaceID id)
		{
			auto& host = Host();
			switch (id) {
			case SKSE::InterfaceID::kMessaging:
				return &host.messaging;
			case SKSE::InterfaceID::kTrampoline:
				return host.options.offerBranchPool ? &host.trampoline : nullptr;
			default:
				// Scaleform, Papyrus and the rest are not simulated.
				return nullptr;
			}
		}

		SKSE::PluginHandle GetPluginHandle()
		{
			return kPluginHandle;
		}

		std::uint32_t GetReleaseIndex()
		{
			return 0;  // not simulated
		}

		const SKSE::PluginInfo* GetPluginInfo(const char*)
		{
			return nullptr;  // no other plug-in is loaded
		}
	}

	void InitServices(const ServiceOptions& options)
	{
		auto& host = Host();
		host.options = options;
		// The editor reports no runtime version.
		const auto runtime = options.editor ? 0 : options.runtime.Pack();
		const std::uint32_t editor = options.editor ? 1 : 0;
		host.skse = { options.skseVersion, runtime, 0, editor, &QueryInterface, &GetPluginHandle, &GetReleaseIndex, &GetPluginInfo };
		host.messaging = { SKSE::MessagingInterface::kVersion, 0, &RegisterListener, nullptr, nullptr };
		host.trampoline = { SKSE::TrampolineInterface::kVersion, 0, &AllocateFromBranchPool, nullptr };
		host.listeners.clear();
		host.pool = { nullptr, options.branchPoolSize, 0 };
	}

	const SKSE::SKSEInterface* GetQueryInterface() noexcept { return &Host().skse; }

	const SKSE::SKSEInterface* GetLoadInterface() noexcept { return &Host().skse; }

	void Dispatch(std::uint32_t type)
	{
		SKSE::MessagingInterface::Message message{ "SKSE", type, 0, nullptr };
		// A listener may register more listeners; walk by index.
		auto& listeners = Host().listeners;
		for (std::size_t i = 0; i < listeners.size(); ++i) {
			if (listeners[i].sender == "SKSE")
				listeners[i].callback(&message);
		}
	}

	std::size_t ListenerCount() noexcept { return Host().listeners.size(); }
}
