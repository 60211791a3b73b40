#pragma once
// The game's user interface: its menus by name.

#include <cstddef>
#include <cstdint>

#include "RE/B/BSFixedString.h"
#include "RE/B/BSTHashMap.h"
#include "RE/G/GRefCountBase.h"
#include "RE/I/IMenu.h"

namespace RE
{
	// A registered menu: the open instance (or none) and the function that makes one.
	struct UIMenuEntry
	{
		GPtr<IMenu> menu;  // 00
		void* create;      // 08
	};
	static_assert(sizeof(UIMenuEntry) == 0x10);

	class UI
	{
	public:
		[[nodiscard]] static UI* GetSingleton();
		// A counted menu, or empty when no menu of that name is open.
		[[nodiscard]] GPtr<IMenu> GetMenu(const BSFixedString& name) const;

		std::uint8_t pad000[0x128];                     // 000: event sources, the menu stack (110)
		BSTHashMap<BSFixedString, UIMenuEntry> menuMap;  // 128
		std::uint8_t pad158[0x1C8 - 0x158];             // 158: the message lock and the rest
	};
	static_assert(sizeof(UI) == 0x1C8);
	static_assert(offsetof(UI, menuMap) == 0x128);
}
