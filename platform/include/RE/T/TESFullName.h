/*
 * Lays out a 16-byte component, a table pointer and then a string, that larger form records embed
 * whole.
 */
#pragma once
// The name part of a form.

#include <cstddef>

#include "RE/BSCore.h"

namespace RE
{
	class TESFullName
	{
	public:
		void* vtable{ nullptr };  // 00
		BSFixedString fullName;   // 08

		[[nodiscard]] const char* GetFullName() const noexcept { return fullName.c_str(); }
	};
	static_assert(sizeof(TESFullName) == 0x10 && offsetof(TESFullName, fullName) == 0x08);
}
