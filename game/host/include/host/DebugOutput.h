#pragma once
// What plug-ins write as debug output, kept as a debugger attached to the game would show it.

#include <string>
#include <vector>

namespace host
{
	// One call of the plug-in's debug output; a trailing line break is dropped.
	void CaptureDebugOutput(const char* text);
	// Every line captured since the last call, oldest first.
	[[nodiscard]] std::vector<std::string> TakeDebugOutput();

	// What the game answers a plug-in that asks whether a debugger is attached: yes, unless
	// told otherwise, so that the plug-in writes the lines the rule simulator reads.
	void SetDebuggerAttached(bool attached);
	[[nodiscard]] bool DebuggerAttached();
}
