#pragma once
// HUD notifications and sounds.

namespace RE
{
	void DebugNotification(const char* text, const char* sound = nullptr, bool cancelIfAlreadyQueued = true);
	void PlaySound(const char* editorID);
}
