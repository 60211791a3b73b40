// The notification channels. Texts are formatted into inline buffers, so a
// notice allocates nothing unless its text is unusually long.

#include "Notifications.h"

#include <iterator>

#include "RE/Skyrim.h"

namespace Tarsivel
{
	namespace
	{
		template <class... Args>
		void Notify(bool dropIfQueued, fmt::format_string<Args...> format, Args&&... args)
		{
			fmt::memory_buffer text;
			fmt::format_to(std::back_inserter(text), format, std::forward<Args>(args)...);
			text.push_back('\0');
			RE::DebugNotification(text.data(), nullptr, dropIfQueued);
		}

		const char* OrEmpty(const char* text) { return text ? text : ""; }
	}

	void NotifyHitMessage(const char* message) { RE::DebugNotification(message, nullptr, false); }

	void NotifyPlayerHit(const char* message, const char* shooterName)
	{
		Notify(true, "{} by {}", OrEmpty(message), OrEmpty(shooterName));
	}

	void FormatShotDifficulty(fmt::memory_buffer& out, float difficulty)
	{
		fmt::format_to(std::back_inserter(out), "Shot difficulty: {:0.1f}", difficulty);
		out.push_back('\0');
	}

	void NotifyShotDifficulty(const char* text) { RE::DebugNotification(text, nullptr, false); }

	void NotifyArrowHits(const char* nodeName) { Notify(true, "Arrow hits {}", OrEmpty(nodeName)); }

	void PrintEnemyHits(const char* nodeName)
	{
		if (auto* console = RE::ConsoleLog::GetSingleton())
			console->Print("Enemy hits your '%s'", OrEmpty(nodeName));
	}

	void PrintMissingPerk(const char* perkEditorID)
	{
		if (auto* console = RE::ConsoleLog::GetSingleton())
			console->Print("Tarsivel: Cannot find perk '%s' to copy condition from.", OrEmpty(perkEditorID));
	}

	void PlayHitSound(const char* soundEditorID) { RE::PlaySound(soundEditorID); }
}
