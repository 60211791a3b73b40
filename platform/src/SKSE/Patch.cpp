// The patch writer: a rel32 call or jump at a site, reaching its destination through a slot.
#include "SKSE/Patch.h"

#include <cstring>

#include "SKSE/Fatal.h"
#include "SKSE/SafeWrite.h"

namespace SKSE::detail
{
	std::uintptr_t WriteRel32ThroughSlot(std::uint8_t opcode, std::uintptr_t src, std::uintptr_t dst, void* slot)
	{
		const auto site = MakeRel32(opcode, src, reinterpret_cast<std::uintptr_t>(slot));
		if (!site)
			stl::report_and_fail("displacement is out of range");

		// Trampoline space is writable; only the site needs the protected write.
		const auto jump = MakeAbsoluteJumpSlot(dst);
		std::memcpy(slot, jump.data(), jump.size());

		std::uint8_t previous[kRel32Size];
		std::memcpy(previous, reinterpret_cast<const void*>(src), sizeof(previous));
		safe_write(src, site->data(), site->size());
		return Rel32Target(src, previous);
	}
}
