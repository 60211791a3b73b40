// The host services' process-wide state: the load interface and what the host handed out.
#include "SKSE/API.h"

#include "SKSE/Fatal.h"
#include "SKSE/Log.h"
#include "SKSE/Trampoline.h"

namespace SKSE
{
	namespace
	{
		struct Host
		{
			const LoadInterface* load{ nullptr };
			PluginHandle plugin{ kInvalidPluginHandle };
			const MessagingInterface* messaging{ nullptr };
			const TrampolineInterface* trampoline{ nullptr };
		};

		Host& State() noexcept
		{
			static Host host;
			return host;
		}
	}

	// Must run before the getters below are of use: until then the handle is kInvalidPluginHandle
	// and the interface pointers are null.
	void Init(const LoadInterface* intfc)
	{
		if (!intfc)
			stl::report_and_fail("the host gave no load interface");
		auto& host = State();
		host.load = intfc;
		host.plugin = intfc->GetPluginHandle();
		// QueryInterface's result is cast unchecked, so each id must match its type. A null is
		// stored as it is, and the getters deal with it.
		host.messaging = static_cast<const MessagingInterface*>(intfc->QueryInterface(InterfaceID::kMessaging));
		host.trampoline = static_cast<const TrampolineInterface*>(intfc->QueryInterface(InterfaceID::kTrampoline));
	}

	const LoadInterface* GetLoadInterface() noexcept { return State().load; }

	PluginHandle GetPluginHandle() noexcept { return State().plugin; }

	const MessagingInterface* GetMessagingInterface()
	{
		const auto* messaging = State().messaging;
		// The function pointer is tested too, because RegisterListener calls it without a check of
		// its own.
		if (!messaging || !messaging->registerListener)
			stl::report_and_fail("Failed to obtain the messaging interface");
		return messaging;
	}

	const TrampolineInterface* GetTrampolineInterface() noexcept
	{
		const auto* trampoline = State().trampoline;
		// Null is an ordinary answer here, unlike for messaging: Trampoline::create then reserves
		// memory near the game module.
		return trampoline && trampoline->allocateFromBranchPool ? trampoline : nullptr;
	}

	void AllocTrampoline(std::size_t size)
	{
		// Starts a new block each time, so space left over in the previous one is no longer handed
		// out.
		GetTrampoline().create(size);
	}

	bool MessagingInterface::RegisterListener(const char* sender, EventCallback callback) const
	{
		if (!registerListener(GetPluginHandle(), sender, callback)) {
			// A null sender is logged as empty text, since fmt rejects a null C string.
			log::error("Failed to register messaging listener for {}", sender ? sender : "");
			return false;
		}
		return true;
	}

	void ResetHost() noexcept
	{
		State() = {};
		GetTrampoline() = {};
	}
}
