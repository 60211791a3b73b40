// The host's message box: printed, and logged for tests.
#include "host/MessageBox.h"

#include <cstdio>
#include <fstream>

#include "host/GameExit.h"
#include "host/System.h"

namespace host
{
	int RecordMessageBox(const char* text, const char* caption)
	{
		// Null becomes an empty string first, since both the note below and the %s in the print
		// need a real string.
		text = text ? text : "";
		caption = caption ? caption : "";
		// Kept for EndGameProcess, which may choose the exit code by this text.
		NoteMessageBox(text);
		std::fprintf(stderr, "[message box] %s: %s\n", caption, text);
		std::fflush(stderr);
		if (const auto path = EnvironmentPath("TARSIVEL_MESSAGEBOX_LOG"); !path.empty()) {
			// Append mode keeps the boxes logged earlier.
			std::ofstream log{ path, std::ios::app };
			log << caption << ": " << text << '\n';
			if (!log.flush())
				std::fprintf(stderr, "[message box] cannot append to %s\n", path.string().c_str());
		}
		return 1;  // IDOK
	}
}
