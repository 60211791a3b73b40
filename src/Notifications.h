#pragma once
// The game's feedback channels as the plug-in uses them: one function per message,
// with its exact text and whether the HUD may drop it while the same text waits.

#include <fmt/format.h>

#include "RE/Skyrim.h"

namespace Settings
{
	struct LocationRule;
}

namespace Tarsivel
{
	class FloatingTextBatch;

	// ---- the decisions of one impact, by the options ----

	// An applied rule's `HitSound`, for hits that involve the player.
	void PlayRuleHitSound(const Settings::LocationRule& rule, bool shooterIsPlayer, bool targetIsPlayer);
	// An applied rule's message: floating text and/or the HUD, by `HitNotificationMode`;
	// the HUD stands in when the widget cannot be reached. `shooter` is not null.
	void ShowHitMessage(const Settings::LocationRule& rule, RE::Actor* shooter, bool shooterIsPlayer,
		bool targetIsPlayer, FloatingTextBatch& batch);
	// With `DebugNotification` on: which node the arrow was counted on.
	void ShowDebugNotices(const char* nodeName, bool shooterIsPlayer, bool targetIsPlayer);

	// ---- the channels ----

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
