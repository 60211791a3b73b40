#pragma once
// A menu of the game's user interface, counted, with its Scaleform movie.

#include <cstddef>
#include <cstdint>

#include "RE/G/GFxMovieView.h"
#include "RE/G/GRefCountBase.h"

namespace RE
{
	struct IMenu
	{
		GRefCountBase refCounted;       // 00: the delegate-handler base, table and count
		GPtr<GFxMovieView> uiMovie;     // 10
		std::uint8_t depthPriority;     // 18
		std::uint8_t pad19[3];          // 19
		std::uint32_t menuFlags;        // 1C
		std::uint32_t inputContext;     // 20
		std::uint32_t pad24;            // 24
		void* fxDelegate;               // 28: a counted pointer the kit never touches

		void AddRef() noexcept { refCounted.AddRef(); }
		void Release() noexcept { refCounted.Release(); }
	};
	static_assert(sizeof(IMenu) == 0x30);
	static_assert(offsetof(IMenu, uiMovie) == 0x10);
}
