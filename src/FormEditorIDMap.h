#pragma once
// Form ID to editor ID, built once when the game's data is loaded, and the look-up
// of a form by its editor ID in the game's own table.

#include <cstdint>
#include <string_view>

#include "EditorIDMap.h"
#include "RE/Skyrim.h"

namespace Tarsivel
{
	// Empty from load until the data-loaded message; only InitFormEditorIDMap adds to it.
	extern EditorIDMap FormEditorIDMap;

	// Walks the game's editor-ID table into FormEditorIDMap (first slot for a form
	// wins) and logs the time it took.
	void InitFormEditorIDMap();

	// The editor ID of `formID` in FormEditorIDMap, or the empty text.
	[[nodiscard]] std::string_view EditorIDOf(std::uint32_t formID) noexcept;

	// The form the game's editor-ID table holds under `editorID`, or null.
	[[nodiscard]] RE::TESForm* LookupFormByEditorID(std::string_view editorID);

	// The same walk as InitFormEditorIDMap over any table (for tests and benchmarks).
	void FillEditorIDMap(EditorIDMap& map, const RE::BSTHashMap<RE::BSFixedString, RE::TESForm*>& table);
}
