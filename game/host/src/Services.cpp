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
		constexpr SKSE::PluginHandle kPluginHandle = 1;
		constexpr std::uint32_t kHostVersion = REL::GameVersion{ 2, 2, 6, 0 }.Pack();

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
			SKSE::QueryInterface query{};
			SKSE::LoadInterface load{};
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
			if (host.options.refuseListeners || !callback)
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
			}
			return nullptr;
		}

		SKSE::PluginHandle GetPluginHandle()
		{
			return kPluginHandle;
		}
	}

	void InitServices(const ServiceOptions& options)
	{
		auto& host = Host();
		host.options = options;
		const auto runtime = options.runtime.Pack();
		const std::uint32_t editor = options.editor ? 1 : 0;
		host.query = { kHostVersion, runtime, editor };
		host.load = { kHostVersion, runtime, editor, &QueryInterface, &GetPluginHandle };
		host.messaging = { 1, &RegisterListener };
		host.trampoline = { 1, &AllocateFromBranchPool };
		host.listeners.clear();
		host.pool = { nullptr, options.branchPoolSize, 0 };
	}

	const SKSE::QueryInterface* GetQueryInterface() noexcept { return &Host().query; }

	const SKSE::LoadInterface* GetLoadInterface() noexcept { return &Host().load; }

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
