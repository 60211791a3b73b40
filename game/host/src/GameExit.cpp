// The end of the game's process, with the cause of a fatal report told apart.
#include "host/GameExit.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "host/ExitCodes.h"
#include "host/System.h"

namespace host
{
	namespace
	{
		std::atomic<bool> Classifying{ false };
		std::mutex BoxMutex;
		std::string LastBox;
	}

	void ClassifyFatalReports() { Classifying = true; }

	void NoteMessageBox(std::string_view text)
	{
		const std::lock_guard lock{ BoxMutex };
		LastBox.assign(text);
	}

	int FatalExitCode(std::string_view boxText)
	{
		// The settings reader reports every INI error from its load (Settings.cpp).
		return boxText.starts_with("Settings") ? kExitIniErrors : kExitSetup;
	}

	void EndGameProcess(int code)
	{
		int exitCode = code;
		if (Classifying && code == 1) {
			std::string box;
			{
				const std::lock_guard lock{ BoxMutex };
				box = LastBox;
			}
			if (!box.empty())
				exitCode = FatalExitCode(box);
			if (exitCode != code)
				std::cerr << "tarsivel-sim: the plug-in ended the game with a fatal report that is not about the INI "
							 "(the game's exit code 1): the game could not start\n";
		}
		std::cout.flush();
		std::cerr.flush();
		std::fflush(nullptr);
		ExitNow(exitCode);
	}
}
