#pragma once
// How the game's process ends. The plug-in's fatal report ends it with exit code 1 whatever
// the cause; tarsivel-sim tells its users which cause it was: an error of the INI keeps 1, and
// any other fatal report (no Documents folder, an address library it cannot use) means that
// the game could not start, 3.

#include <string_view>

namespace host
{
	// From now on a fatal report ends the process with tarsivel-sim's code for its cause. The
	// loader turns it on; the tests that call the kit in a child of their own keep the game's 1.
	void ClassifyFatalReports();

	// The text of a message box the plug-in showed: the fatal report's, when one follows.
	void NoteMessageBox(std::string_view text);

	// tarsivel-sim's exit code for a fatal report whose message box said `boxText`
	// ("<source file>(<line>): <message>"): 1 when it came from the settings reader.
	[[nodiscard]] int FatalExitCode(std::string_view boxText);

	// Ends the process: the game's Win32 TerminateProcess of itself.
	[[noreturn]] void EndGameProcess(int code);
}
