#pragma once
// What the script extender offers a plug-in: the query and load interfaces, messaging, and a
// branch pool near the game module. One plug-in is loaded at a time.

#include <cstddef>
#include <cstdint>

#include "SKSE/Interfaces.h"

namespace host
{
	struct ServiceOptions
	{
		REL::GameVersion runtime;
		bool editor{ false };
		bool refuseListeners{ false };
		bool offerBranchPool{ true };
		std::size_t branchPoolSize{ 1 << 16 };
		std::uintptr_t moduleBase{ 0 };  // the branch pool lies within 2 GB of it
		std::size_t moduleSize{ 0 };
		std::uint32_t skseVersion{ 0 };  // packed, as the era's script extender reports itself
	};

	// Sets up the interfaces the next plug-in will see.
	void InitServices(const ServiceOptions& options);

	// Both entry points receive the same record.
	[[nodiscard]] const SKSE::SKSEInterface* GetQueryInterface() noexcept;
	[[nodiscard]] const SKSE::SKSEInterface* GetLoadInterface() noexcept;

	// Sends one message from "SKSE" to every listener registered for that sender.
	void Dispatch(std::uint32_t type);
	[[nodiscard]] std::size_t ListenerCount() noexcept;
}
