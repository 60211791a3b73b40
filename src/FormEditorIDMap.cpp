// The editor-ID map of the running game, and the look-up by editor ID.

#include "FormEditorIDMap.h"

#include <chrono>

#include "SKSE/Log.h"

namespace Tarsivel
{
	EditorIDMap FormEditorIDMap;

	void FillEditorIDMap(EditorIDMap& map, const RE::BSTHashMap<RE::BSFixedString, RE::TESForm*>& table)
	{
		// Game editor IDs average about twenty characters; the arena grows if they are longer.
		map.Reserve(map.size() + table.size, static_cast<std::size_t>(table.size) * 24);
		table.ForEach([&](const RE::BSFixedString& editorID, RE::TESForm* form) {
			if (form)
				map.Insert(form->GetFormID(), editorID.view());
		});
	}

	void InitFormEditorIDMap()
	{
		// The system clock in 100-nanosecond ticks, as the game's own timing does.
		using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
		const auto start = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());

		if (const auto* table = RE::TESForm::GetAllFormsByEditorID())
			FillEditorIDMap(FormEditorIDMap, *table);

		const auto end = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
		SKSE::log::info("Form editor ID loaded in {:0.2f} seconds", static_cast<float>((end - start).count()) / 10'000'000.0F);
	}

	std::string_view EditorIDOf(std::uint32_t formID) noexcept
	{
		return FormEditorIDMap.Find(formID);
	}

	RE::TESForm* LookupFormByEditorID(std::string_view editorID)
	{
		const auto* table = RE::TESForm::GetAllFormsByEditorID();
		// The empty shared string names no form.
		if (!table || editorID.empty())
			return nullptr;
		const RE::BSFixedString key(editorID);
		const auto* slot = table->Find(key);
		return slot ? slot->value : nullptr;
	}
}
