// The host's message box: printed, and logged for tests.
#include "host/MessageBox.h"

#include <cstdio>

#include "SKSE/detail/OS.h"
#include "host/GameExit.h"

namespace host
{
	int RecordMessageBox(const char* text, const char* caption)
	{
		text = text ? text : "";
		caption = caption ? caption : "";
		NoteMessageBox(text);
		std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
		std::fflush(stderr);
		// Read through the kit: on Windows the C library's copy misses variables set after start.
		if (const auto path = SKSE::detail::os::Environment("TARSIVEL_MESSAGEBOX_LOG"); !path.empty()) {
			if (std::FILE* file = std::fopen(path.c_str(), "a")) {
				std::fprintf(file, "%s: %s\n", caption, text);
				std::fclose(file);
			}
		}
		return 1;  // IDOK
	}
}
