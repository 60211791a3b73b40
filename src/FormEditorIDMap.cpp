// The editor-ID map of the running game, and the look-up by editor ID.

#include "FormEditorIDMap.h"

#include <chrono>

#include "SKSE/Log.h"

namespace Tarsivel
{
	EditorIDMap FormEditorIDMap;

	namespace
	{
		inline void PrefetchLine(const void* p) noexcept
		{
#if defined(__GNUC__) || defined(__clang__)
			__builtin_prefetch(p);
#else
			(void)p;
#endif
		}
	}

	void FillEditorIDMap(EditorIDMap& map, const RE::BSTHashMap<RE::BSFixedString, RE::TESForm*>& table)
	{
		// Game editor IDs average about twenty characters; the arena grows if they are longer.
		map.Reserve(map.size() + table.size(), static_cast<std::size_t>(table.size()) * 24);

		// The walk is bound by memory: every slot points at a form and a text
		// elsewhere, and every entry lands in a random slot of the map. So the
		// walk runs ahead: forms and texts are fetched kAhead slots early, the map's
		// slot kQueue entries before the insert. Entries are inserted in table
		// order, so the first slot for a form still wins.
		constexpr std::uint32_t kAhead = 16;
		constexpr std::size_t kQueue = 8;
		struct Entry
		{
			std::uint32_t formID;
			const char* text;
		};
		Entry queue[kQueue];
		std::size_t queued = 0;
		std::size_t next = 0;  // the oldest queued entry

		const auto insert = [&](const Entry& e) {
			map.Insert(e.formID, e.text ? std::string_view(e.text) : std::string_view());
		};
		for (std::uint32_t i = 0; i < table.capacity; ++i) {
			if (i + kAhead < table.capacity) {
				const auto& ahead = table.entries[i + kAhead];
				if (table.Occupied(ahead) && ahead.value) {
					PrefetchLine(ahead.value);
					PrefetchLine(ahead.key.pooled());
				}
			}
			const auto& slot = table.entries[i];
			if (!table.Occupied(slot) || !slot.value)
				continue;
			const Entry e{ slot.value->GetFormID(), slot.key.pooled() };
			map.Prefetch(e.formID);
			if (queued == kQueue) {
				insert(queue[next]);
				queue[next] = e;
				next = (next + 1) % kQueue;
			} else {
				queue[queued++] = e;
			}
		}
		for (std::size_t k = 0; k < queued; ++k)
			insert(queue[(next + k) % kQueue]);
	}

	void InitFormEditorIDMap()
	{
		// The system clock in 100-nanosecond ticks, as the game's own timing does.
		using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
		const auto start = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());

		if (const auto* table = RE::TESForm::GetAllFormsByEditorID()) {
			const RE::BSReadLockGuard lock{ RE::TESForm::GetAllFormsByEditorIDLock() };
			FillEditorIDMap(FormEditorIDMap, *table);
		}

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
		const RE::BSReadLockGuard lock{ RE::TESForm::GetAllFormsByEditorIDLock() };
		const auto* entry = table->Find(key);
		return entry ? entry->value : nullptr;
	}
}
