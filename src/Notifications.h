#pragma once
// The game's feedback channels as the plug-in uses them: one function per message,
// with its exact text and whether the HUD may drop it while the same text waits.

#include <fmt/format.h>

namespace Tarsivel
{
	// HUD, the rule's `Message` as written, for the player's own hit.
	void NotifyHitMessage(const char* message);
	// HUD, "{} by {}": the player was struck by `shooterName`.
	void NotifyPlayerHit(const char* message, const char* shooterName);
	// "Shot difficulty: {:0.1f}", zero-terminated, into `out`.
	void FormatShotDifficulty(fmt::memory_buffer& out, float difficulty);
	// HUD, a text made by FormatShotDifficulty.
	void NotifyShotDifficulty(const char* text);
	// HUD debug notice, "Arrow hits {}", for the player's arrow.
	void NotifyArrowHits(const char* nodeName);
	// Console debug notice, "Enemy hits your '%s'", for an arrow in the player.
	void PrintEnemyHits(const char* nodeName);
	// Console, a rule's `UsePerkCondition` that names no perk.
	void PrintMissingPerk(const char* perkEditorID);
	// The rule's `HitSound`, by editor ID.
	void PlayHitSound(const char* soundEditorID);
}
