#pragma once
// Records whose members moved at runtime 1.6.629. One build serves every runtime, so such a
// member is reached through one accessor that takes its offset from the running version's
// layout. The kit asks the running game (RunningLayout); the simulated game passes the layout
// of the version it plays.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "REL/Version.h"

namespace RE
{
	enum class Layout : std::uint8_t
	{
		kPre629,   // 1.5.97 and 1.6.x below 1.6.629
		kPost629,  // 1.6.629 and later, 1.7.x included
	};

	[[nodiscard]] constexpr Layout LayoutOf(const REL::GameVersion& version) noexcept
	{
		const auto era = REL::EraOf(version);
		return era == REL::Era::kSE || era == REL::Era::kAEBefore629 ? Layout::kPre629 : Layout::kPost629;
	}

	// The running game's layout (the kit reads the game module's version once per generation).
	[[nodiscard]] Layout RunningLayout() noexcept;

	// A member's offset on each side of 1.6.629.
	struct MemberOffset
	{
		std::ptrdiff_t pre629{ 0 };
		std::ptrdiff_t post629{ 0 };

		[[nodiscard]] constexpr std::ptrdiff_t In(Layout layout) const noexcept
		{
			return layout == Layout::kPost629 ? post629 : pre629;
		}
	};

	// Whether every offset moves by `by` at 1.6.629: what a record's layout checks assert.
	[[nodiscard]] constexpr bool AllMoveBy(std::initializer_list<MemberOffset> offsets, std::ptrdiff_t by) noexcept
	{
		for (const auto& offset : offsets)
			if (offset.post629 - offset.pre629 != by)
				return false;
		return true;
	}

	// The member of type T at `offset` into `record`.
	template <class T>
	[[nodiscard]] T& RelocateMember(void* record, MemberOffset offset, Layout layout) noexcept
	{
		return *reinterpret_cast<T*>(static_cast<std::byte*>(record) + offset.In(layout));
	}
	template <class T>
	[[nodiscard]] const T& RelocateMember(const void* record, MemberOffset offset, Layout layout) noexcept
	{
		return *reinterpret_cast<const T*>(static_cast<const std::byte*>(record) + offset.In(layout));
	}
}
