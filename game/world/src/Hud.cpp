// The HUD's notifications: a queue the HUD drains, which drops a text still queued when asked to.
#include "sim/Feedback.h"

#include <algorithm>

#include "GameFunctions.h"
#include "State.h"

namespace sim
{
	std::size_t DroppedNotifications()
	{
		std::lock_guard lock{ BootedState().recordMutex };
		return BootedState().dropped;
	}
	void DrainNotifications()
	{
		std::lock_guard lock{ BootedState().recordMutex };
		BootedState().queued.clear();
	}

	namespace abi
	{
		void GAME_ABI DebugNotification(const char* text, const char* sound, bool cancelIfAlreadyQueued)
		{
			if (!text)
				return;
			auto& s = BootedState();
			std::lock_guard lock{ s.recordMutex };
			if (cancelIfAlreadyQueued && std::find(s.queued.begin(), s.queued.end(), text) != s.queued.end()) {
				++s.dropped;
				return;
			}
			s.queued.emplace_back(text);
			s.notifications.push_back(Notification{ text, sound != nullptr, cancelIfAlreadyQueued });
		}
	}
}
