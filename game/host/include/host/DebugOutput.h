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
}
