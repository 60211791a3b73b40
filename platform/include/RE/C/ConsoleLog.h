#pragma once
// The game's console.

#include <cstdarg>
#include <type_traits>

#include "REL/Relocation.h"

// The game's variable argument list: Windows x64's, whatever this build's own convention.
#if defined(_WIN32)
#	define GAME_VA_LIST va_list
#	define GAME_VA_START(list, last) va_start(list, last)
#	define GAME_VA_END(list) va_end(list)
#else
#	define GAME_VA_LIST __builtin_ms_va_list
#	define GAME_VA_START(list, last) __builtin_ms_va_start(list, last)
#	define GAME_VA_END(list) __builtin_ms_va_end(list)
#endif

namespace RE
{
	class ConsoleLog
	{
	public:
		[[nodiscard]] static ConsoleLog* GetSingleton();
		// printf-style: the game formats the line from `format` and the arguments. In the game's
		// convention, so that the arguments reach it as its own argument list.
		void GAME_ABI Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
		void VPrint(const char* format, GAME_VA_LIST args);
	};
	// Only ever reached through the game's pointer: the kit reads none of its fields, so it
	// declares none (a field needs its offset from the game first).
	static_assert(std::is_empty_v<ConsoleLog>);
}
