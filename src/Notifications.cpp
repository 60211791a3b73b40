// The notification channels. Texts are formatted into inline buffers, so a
// notice allocates nothing unless its text is unusually long.

#include "Notifications.h"

#include <iterator>

#include "FloatingText.h"
#include "Settings.h"

namespace Tarsivel
{
	namespace
	{
		// The arguments are checked against the format string at compile time. `dropIfQueued` goes
		// to the game unchanged.
		template <class... Args>
		void Notify(bool dropIfQueued, fmt::format_string<Args...> format, Args&&... args)
		{
			fmt::memory_buffer text;
			fmt::format_to(std::back_inserter(text), format, std::forward<Args>(args)...);
			// The buffer does not terminate itself, and the game reads a C string: without this
			// zero it would read past the text.
			text.push_back('\0');
			RE::DebugNotification(text.data(), nullptr, dropIfQueued);
		}

		// fmt throws on a null C string and "%s" has no defined result for one, so a missing name
		// prints as nothing.
		const char* OrEmpty(const char* text) { return text ? text : ""; }
	}

	void NotifyHitMessage(const char* message) { RE::DebugNotification(message, nullptr, false); }

	void NotifyPlayerHit(const char* message, const char* shooterName)
	{
		Notify(true, "{} by {}", OrEmpty(message), OrEmpty(shooterName));
	}

	// Appends, so `out` must arrive empty if its data is to be this text alone. A difficulty of
	// 3.14 reads "Shot difficulty: 3.1".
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

	void PlayRuleHitSound(const Settings::LocationRule& rule, bool shooterIsPlayer, bool targetIsPlayer)
	{
		// The player's own shots sound whatever `PlayerHitSound` says; that option decides only
		// for hits others land on the player.
		if ((shooterIsPlayer || targetIsPlayer) && !rule.HitSound.empty() &&
			(shooterIsPlayer || Settings::Options.PlayerHitSound))
			PlayHitSound(rule.HitSound.c_str());
	}

	void ShowHitMessage(const Settings::LocationRule& rule, RE::Actor* shooter, bool shooterIsPlayer,
		bool targetIsPlayer, FloatingTextBatch& batch)
	{
		if (!shooterIsPlayer && !targetIsPlayer && !Settings::Options.NPCHitNotification)
			return;
		// The HUD never shows `MessageFloating`, so a rule with only that text stays silent there.
		const auto& floating = rule.MessageFloating.empty() ? rule.Message : rule.MessageFloating;
		if (floating.empty())
			return;

		// Mode 1 is floating text, 2 the HUD, 3 both; any other value shows nothing.
		const auto mode = Settings::Options.HitNotificationMode;
		bool hud = mode == 2 || mode == 3;
		if (mode == 1 || mode == 3) {
			const bool allowed = targetIsPlayer ? Settings::Options.PlayerHitNotification || shooterIsPlayer
			                                    : shooterIsPlayer || Settings::Options.NPCHitNotification;
			const auto color = static_cast<std::uint32_t>(targetIsPlayer ? rule.FloatingColorSelf : rule.FloatingColorEnemy);
			// A failed Add turns the HUD on even in mode 1. A text the options disallow is never
			// tried, so it does not fall back.
			if (allowed && !batch.Add(floating.c_str(), color, static_cast<std::uint32_t>(rule.FloatingTextSize)))
				hud = true;
		}

		// Between two non-player actors the HUD never speaks.
		if (!hud || rule.Message.empty())
			return;
		// With `PlayerHitNotification` off, a hit by someone else matches neither branch and is
		// not shown, while the player's hit on himself gets the plain message.
		if (targetIsPlayer && Settings::Options.PlayerHitNotification)
			NotifyPlayerHit(rule.Message.c_str(), shooter->GetDisplayFullName());
		else if (shooterIsPlayer)
			NotifyHitMessage(rule.Message.c_str());
	}

	void ShowDebugNotices(const char* nodeName, bool shooterIsPlayer, bool targetIsPlayer)
	{
		if (!Settings::Options.DebugNotification)
			return;
		// Not exclusive: a player who hits himself gets both notices.
		if (shooterIsPlayer)
			NotifyArrowHits(nodeName);
		if (targetIsPlayer)
			PrintEnemyHits(nodeName);
	}
}
