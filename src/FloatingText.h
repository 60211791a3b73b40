#pragma once
// Floating text: the texts of one impact, gathered and handed in a single call to
// the "Plumetext" widget menu, which draws them over the struck actor.
//
// The widget is another component's; the menu is looked up on every call because
// it may come and go. Entries build their widget values once, when added, so Show
// only pushes them.

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <mutex>
#include <vector>

#include "RE/Skyrim.h"

namespace Tarsivel
{
	// One text of a batch. The string value points at the entry's own copy of the
	// text; the value itself never owns characters.
	struct FloatingTextEntry
	{
		RE::GFxValue text;
		RE::GFxValue size;
		RE::GFxValue color;
		bool ownsText{ false };

		FloatingTextEntry(const char* text, std::uint32_t color, std::uint32_t size);
		FloatingTextEntry(const FloatingTextEntry& other);
		FloatingTextEntry(FloatingTextEntry&& other) noexcept;
		FloatingTextEntry& operator=(const FloatingTextEntry& other);
		FloatingTextEntry& operator=(FloatingTextEntry&& other) noexcept;
		~FloatingTextEntry();

	private:
		void FreeText() noexcept;
	};

	// The floating texts of one impact handling. Lives on the handler's stack and is
	// never shared; the first few entries sit in inline storage so that a batch
	// allocates nothing but its text copies.
	class FloatingTextBatch
	{
	public:
		FloatingTextBatch();
		FloatingTextBatch(const FloatingTextBatch&) = delete;
		FloatingTextBatch& operator=(const FloatingTextBatch&) = delete;

		// False when the widget cannot be reached; the caller decides on a fallback.
		bool Add(const char* text, std::uint32_t color, std::uint32_t size);

		// One invoke of the widget with every entry. `impactPoint` null: the default
		// screen position. Nothing happens for an empty batch.
		void Show(RE::TESObjectREFR* target, const RE::NiPoint3* impactPoint, float offsetX, float offsetY,
			float playerWeight, bool shooterIsPlayer) const;

		[[nodiscard]] const std::pmr::vector<FloatingTextEntry>& Entries() const noexcept { return _entries; }

	private:
		static constexpr std::size_t kInlineEntries = 8;
		alignas(FloatingTextEntry) std::byte _storage[kInlineEntries * sizeof(FloatingTextEntry)];
		std::pmr::monotonic_buffer_resource _arena;
		std::pmr::vector<FloatingTextEntry> _entries;
	};

	using CameraMatrix = float[4][4];

	// The game's world-to-camera matrix; null until PrepareFloatingText has run.
	extern const CameraMatrix* WorldToCameraMatrix;
	// "Is the player's line of sight on the target", built at load in the game's heap.
	extern RE::TESCondition* LineOfSightCondition;
	// Held around every call into the widget's movie.
	extern std::mutex FloatingTextMutex;

	inline constexpr const char* kFloatingTextMenu = "Plumetext";
	inline constexpr const char* kFloatingTextFunction = "_root.widget.PopupText";
	// The game's line-of-sight condition function.
	inline constexpr std::uint16_t kGetLineOfSight = 27;

	// Fetches the matrix address for `version` and builds the line-of-sight
	// condition. Ends the process through the fatal report when the heap refuses.
	void PrepareFloatingText(const REL::GameVersion& version);

	// The handler's last word on an impact: shows `batch` over `target` at the impact
	// point, or at the default place when the player is struck in first person.
	void ShowImpactText(const FloatingTextBatch& batch, RE::Actor* target, const RE::NiPoint3& impactPoint,
		bool shooterIsPlayer, bool targetIsPlayer);

	// Screen scale for a projected depth; `projected` false: no point was projected.
	[[nodiscard]] double FloatingTextScale(bool projected, float depth) noexcept;
}
