// HUD notifications, sounds, the console, the camera and its projection.
#include "RE/Misc.h"

#include "RE/C/ConsoleLog.h"
#include "RE/NiNodes.h"
#include "RE/P/PlayerCamera.h"

#include "Game.h"

namespace RE
{
	void DebugNotification(const char* text, const char* sound, bool cancelIfAlreadyQueued)
	{
		detail::GameFunction<GameFunction::DebugNotification, Offset::kDebugNotification>()(text, sound, cancelIfAlreadyQueued);
	}

	void PlaySound(const char* editorID)
	{
		detail::GameFunction<GameFunction::PlaySound, Offset::kPlaySound>()(editorID);
	}

	ConsoleLog* ConsoleLog::GetSingleton()
	{
		return detail::GameGlobal<ConsoleLog, Offset::kConsoleLogSingleton>();
	}

	// The game has no entry point that adds a finished line; its printf-style VPrint is the
	// nearest named operation, so the caller's format and arguments go to it as they are.
	void GAME_ABI ConsoleLog::Print(const char* format, ...)
	{
		if (!format)
			return;
		GAME_VA_LIST args;
		GAME_VA_START(args, format);
		VPrint(format, args);
		GAME_VA_END(args);
	}

	void ConsoleLog::VPrint(const char* format, GAME_VA_LIST args)
	{
		detail::GameFunction<GameFunction::ConsoleLogVPrint, Offset::kConsoleLogVPrint>()(this, format, args);
	}

	PlayerCamera* PlayerCamera::GetSingleton()
	{
		return detail::GameGlobal<PlayerCamera, Offset::kPlayerCameraSingleton>();
	}

	bool NiCamera::WorldPtToScreenPt3(const float (&worldToCam)[4][4], const NiRect<float>& port, const NiPoint3& point,
		float& x, float& y, float& z, float zeroTolerance)
	{
		return detail::GameFunction<GameFunction::WorldPtToScreenPt3, Offset::kWorldPtToScreenPt3>()(
			&worldToCam[0][0], &port, &point, &x, &y, &z, zeroTolerance);
	}
}
