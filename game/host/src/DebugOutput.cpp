// The debug output of plug-ins, captured for the programs that drive the game.
#include "host/DebugOutput.h"

#include <atomic>
#include <mutex>
#include <string_view>
#include <utility>

namespace host
{
	namespace
	{
		// Nobody takes the lines of a plain run; past this many the oldest are dropped.
		constexpr std::size_t kKeptLines = 100000;

		struct Capture
		{
			std::mutex mutex;
			std::vector<std::string> lines;
		};

		Capture& Captured()
		{
			static Capture capture;
			return capture;
		}

		std::atomic<bool> Attached{ true };
	}

	void SetDebuggerAttached(bool attached)
	{
		Attached = attached;
	}

	bool DebuggerAttached()
	{
		return Attached;
	}

	void CaptureDebugOutput(const char* text)
	{
		std::string_view line{ text ? text : "" };
		while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
			line.remove_suffix(1);
		auto& capture = Captured();
		std::lock_guard lock{ capture.mutex };
		if (capture.lines.size() == kKeptLines)
			capture.lines.erase(capture.lines.begin());
		capture.lines.emplace_back(line);
	}

	std::vector<std::string> TakeDebugOutput()
	{
		auto& capture = Captured();
		std::lock_guard lock{ capture.mutex };
		return std::exchange(capture.lines, {});
	}
}
