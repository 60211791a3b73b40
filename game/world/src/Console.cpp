// The console: the game's console log, a global the plug-in may find empty, and its printf over
// the game's argument list.
#include "sim/Feedback.h"

#include <cstdio>
#include <cstring>

#include "Console.h"
#include "GameFunctions.h"
#include "State.h"

namespace sim
{
	namespace
	{
		struct ConsoleObject
		{
			std::uint64_t unused{ 0 };
		};
	}

	void CreateConsole(State& state)
	{
		state.consoleObject = state.arena.New<ConsoleObject>();
		WriteGlobal(state, Global::kConsole, state.consoleObject);
	}

	void SetConsolePresent(bool present)
	{
		auto& s = BootedState();
		WriteGlobal(s, Global::kConsole, present ? s.consoleObject : nullptr);
	}

	namespace abi
	{
		// printf over the game's argument list: each conversion takes its next 8-byte slot. The
		// format is the caller's, as it is for the game's own console.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
		void GAME_ABI ConsoleLogVPrint(RE::ConsoleLog* self, const char* format, GAME_VA_LIST args)
		{
			auto& s = BootedState();
			if (!self || static_cast<void*>(self) != s.consoleObject || !format)
				return;
			std::string line;
			for (const char* p = format; *p;) {
				if (*p != '%') {
					line += *p++;
					continue;
				}
				const char* start = p++;
				if (*p == '%') {
					line += '%';
					++p;
					continue;
				}
				bool wide = false;
				for (; *p && std::strchr("-+ #0123456789.lhzjt", *p); ++p)
					wide = wide || *p == 'l' || *p == 'z' || *p == 'j' || *p == 't';
				if (!*p)
					break;
				const char conversion = *p++;
				const std::string directive(start, p);
				const auto put = [&](auto value) {
					const int length = std::snprintf(nullptr, 0, directive.c_str(), value);
					if (length <= 0)
						return;
					std::string piece(static_cast<std::size_t>(length) + 1, '\0');
					std::snprintf(piece.data(), piece.size(), directive.c_str(), value);
					line.append(piece.data(), static_cast<std::size_t>(length));
				};
				switch (conversion) {
				case 'd':
				case 'i':
				case 'c':
					if (wide)
						put(va_arg(args, long long));
					else
						put(va_arg(args, int));
					break;
				case 'u':
				case 'x':
				case 'X':
				case 'o':
					if (wide)
						put(va_arg(args, unsigned long long));
					else
						put(va_arg(args, unsigned));
					break;
				case 's': {
					const char* text = va_arg(args, const char*);
					put(text ? text : "(null)");
					break;
				}
				case 'p':
					put(va_arg(args, void*));
					break;
				default:
					put(va_arg(args, double));
					break;
				}
			}
			std::lock_guard lock{ s.recordMutex };
			s.console.push_back(std::move(line));
		}
#pragma GCC diagnostic pop
	}
}
