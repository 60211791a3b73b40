// The running game's layout, looked up once per generation of the module.
#include "RE/RelocateMember.h"

#include <atomic>

#include "REL/Relocation.h"

namespace RE
{
	Layout RunningLayout() noexcept
	{
		static std::atomic<std::uint64_t> generation{ 0 };
		static std::atomic<Layout> layout{ Layout::kPre629 };
		const auto now = REL::Generation();
		if (generation.load(std::memory_order_acquire) != now) {
			layout.store(LayoutOf(REL::Module::get().version()), std::memory_order_relaxed);
			generation.store(now, std::memory_order_release);
		}
		return layout.load(std::memory_order_relaxed);
	}
}
