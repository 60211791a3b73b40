// HUD notifications, the console, sounds, the camera and its projection, the game's heap.
#include "RE/Misc.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "RE/NiNodes.h"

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

	void ConsoleLog::Print(const char* format, ...)
	{
		if (!format)
			return;
		char buffer[512];
		std::va_list args;
		va_start(args, format);
		std::va_list again;
		va_copy(again, args);
		const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
		va_end(args);
		const auto add = detail::GameFunction<GameFunction::ConsoleLogAddString, Offset::kConsoleLogAddString>();
		if (length >= 0 && static_cast<std::size_t>(length) >= sizeof buffer) {
			std::string line(static_cast<std::size_t>(length) + 1, '\0');
			std::vsnprintf(line.data(), line.size(), format, again);
			add(this, line.c_str());
		} else if (length >= 0) {
			add(this, buffer);
		}
		va_end(again);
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

	void* malloc(std::size_t size)
	{
		return detail::GameFunction<GameFunction::MemoryAllocate, Offset::kMemoryAllocate>()(size);
	}

	void free(void* pointer)
	{
		if (pointer)
			detail::GameFunction<GameFunction::MemoryDeallocate, Offset::kMemoryDeallocate>()(pointer);
	}
}
