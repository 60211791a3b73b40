#pragma once
// The host services: set up once from the load interface, then reached from anywhere.

#include "SKSE/Interfaces.h"

namespace SKSE
{
	// First in load: keeps the load interface and asks the host for its services.
	void Init(const LoadInterface* intfc);

	// Null before Init.
	[[nodiscard]] const LoadInterface* GetLoadInterface() noexcept;
	[[nodiscard]] PluginHandle GetPluginHandle() noexcept;
	// Fatal when the host offers no messaging service.
	[[nodiscard]] const MessagingInterface* GetMessagingInterface();
	// Null when the host offers no branch pool.
	[[nodiscard]] const TrampolineInterface* GetTrampolineInterface() noexcept;

	// New trampoline block of `size` bytes for GetTrampoline().
	void AllocTrampoline(std::size_t size);

	// Back to the state before Init, with no trampoline block: tests start over with a fresh host.
	void ResetHost() noexcept;
}
