#pragma once
// What the host does with a plug-in's message box: it prints it on stderr as
// "[message box] <caption>: <text>" and, for tests, appends "<caption>: <text>" to
// $TARSIVEL_MESSAGEBOX_LOG. Nobody waits at a simulated game for a click.

namespace host
{
	// Returns IDOK (1).
	int RecordMessageBox(const char* text, const char* caption);
}
