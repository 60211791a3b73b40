// The editor-ID table, in the game's layout (see sim/ScatterTable.h), and its lock: the game's
// read-write lock, whose operations the kit calls by id. Writers hold it for writing.
#include <atomic>
#include <thread>

#include "sim/ScatterTable.h"

#include "GameFunctions.h"
#include "EditorIDs.h"

namespace sim
{
	namespace
	{
		using Entry = EditorIDMap::Entry;

		// Doubles the capacity, starting from 16, and moves the entries into a new arena array.
		// Pointers to entries do not survive this, so once the table is shared the caller must
		// hold the write lock.
		void Grow(State& state, EditorIDMap& map)
		{
			const auto capacity = map.capacity ? map.capacity * 2 : 16;
			MoveTable(map, state.arena.NewArray<Entry>(capacity), capacity);
		}

		std::uint32_t ThreadTag() noexcept
		{
			// Never 0, which marks a lock without a writer.
			static std::atomic<std::uint32_t> next{ 1 };
			// Each thread draws its number on its first call and keeps it, which lets the lock
			// recognise its own writer.
			thread_local const std::uint32_t tag = next.fetch_add(1);
			return tag;
		}

		// The lock itself lies in the image at the global's slot; the slot is not a pointer to it.
		RE::BSReadWriteLock& EditorIDLock(const State& state)
		{
			return *state.image.as<RE::BSReadWriteLock>(ImageLayout::kGlobals +
														8 * static_cast<std::size_t>(Global::kEditorIDLock));
		}

		// Unlocks on every way out of a scope, including the early return in InsertEditorID.
		class WriteGuard
		{
		public:
			explicit WriteGuard(RE::BSReadWriteLock& lock) : _lock(lock) { abi::BSReadWriteLockLockForWrite(&_lock); }
			~WriteGuard() { abi::BSReadWriteLockUnlockForWrite(&_lock); }
			WriteGuard(const WriteGuard&) = delete;
			WriteGuard& operator=(const WriteGuard&) = delete;

		private:
			RE::BSReadWriteLock& _lock;
		};
	}

	void CreateEditorIDTable(State& state)
	{
		state.sentinel = state.arena.New<Entry>();
		state.editorIDs = state.arena.New<EditorIDMap>();
		// The table starts with no entries array, so Grow must follow to give it its first 16
		// slots.
		ResetTable<RE::BSFixedString, RE::TESForm*>(*state.editorIDs, nullptr, 0, state.sentinel);
		Grow(state, *state.editorIDs);
	}

	void InsertEditorID(State& state, RE::TESForm* form, std::string_view editorID)
	{
		if (editorID.empty() || !state.editorIDs)
			return;
		auto& map = *state.editorIDs;
		const char* pooled = Game::Get().Intern(editorID);
		const WriteGuard lock{ EditorIDLock(state) };
		const BorrowedKey key{ pooled };
		// An ID already in the table gets the new form. The entry has its own pooled key, so the
		// reference just interned is given back.
		if (auto* entry = const_cast<Entry*>(map.Find(key.key))) {
			entry->value = form;
			Game::Get().ReleaseString(pooled);
			return;
		}
		// The game grows its tables well before they are full.
		if ((map.size() + 1) * 4 > map.capacity * 3)
			Grow(state, map);
		// The new key keeps the interned reference, so nothing is released here. Growth is checked
		// first, counting the new entry: at capacity 16 the 12th entry fits (48 > 48 is false),
		// while the 13th (52 > 48) doubles the table.
		PlaceEntry(map, BorrowedKey{ pooled }.key, form);
	}

	RE::TESForm* FindByEditorID(const State& state, std::string_view editorID)
	{
		if (!state.editorIDs || editorID.empty())
			return nullptr;
		auto& game = Game::Get();
		const char* pooled = game.Intern(editorID);
		RE::TESForm* form = nullptr;
		{
			auto& lock = EditorIDLock(state);
			abi::BSReadWriteLockLockForRead(&lock);
			const BorrowedKey key{ pooled };
			const auto* entry = state.editorIDs->Find(key.key);
			// The form is copied out under the lock, since a later Grow may move the entry.
			form = entry ? entry->value : nullptr;
			abi::BSReadWriteLockUnlockForRead(&lock);
		}
		game.ReleaseString(pooled);
		return form;
	}

	// Hands out the table without locking; whoever reads it takes EditorIDTableLock first.
	RE::BSTHashMap<RE::BSFixedString, RE::TESForm*>* Game::EditorIDTable() noexcept
	{
		return state().editorIDs;
	}

	RE::BSReadWriteLock* Game::EditorIDTableLock() noexcept
	{
		return &EditorIDLock(state());
	}

	void Game::AddEditorID(RE::TESForm* form, std::string_view editorID)
	{
		InsertEditorID(state(), form, editorID);
	}

	// A running total of read locks acquired, including those of FindByEditorID, not the number
	// held now.
	std::size_t Game::ReadLocksTaken() const noexcept
	{
		return state().readLocks.load();
	}

	namespace abi
	{
		// The lock word: the write bit and a count (readers, or the writer's nesting).
		void GAME_ABI BSReadWriteLockLockForRead(RE::BSReadWriteLock* self)
		{
			std::atomic_ref<std::uint32_t> word{ self->lock };
			const auto me = ThreadTag();
			for (;;) {
				auto current = word.load(std::memory_order_relaxed);
				const bool writing = (current & RE::BSReadWriteLock::kLockWrite) != 0;
				// The writing thread may read what it writes.
				if ((!writing || std::atomic_ref<std::uint32_t>{ self->writerThread }.load() == me) &&
					word.compare_exchange_weak(current, current + 1, std::memory_order_acquire))
					break;
				std::this_thread::yield();
			}
			++BootedState().readLocks;
		}

		void GAME_ABI BSReadWriteLockUnlockForRead(RE::BSReadWriteLock* self)
		{
			std::atomic_ref<std::uint32_t>{ self->lock }.fetch_sub(1, std::memory_order_release);
		}

		// Claims the word only when it is 0, meaning no readers and no writer. A thread must
		// therefore give up its read lock before asking to write, as its own count would keep it
		// waiting.
		void GAME_ABI BSReadWriteLockLockForWrite(RE::BSReadWriteLock* self)
		{
			std::atomic_ref<std::uint32_t> word{ self->lock };
			std::atomic_ref<std::uint32_t> writer{ self->writerThread };
			const auto me = ThreadTag();
			if (writer.load() == me) {
				word.fetch_add(1, std::memory_order_relaxed);  // nested
				return;
			}
			// A failed exchange overwrites idle with the value it saw, so it is reset to 0 before
			// each try.
			for (std::uint32_t idle = 0;; idle = 0) {
				if (word.compare_exchange_weak(idle, RE::BSReadWriteLock::kLockWrite | 1, std::memory_order_acquire))
					break;
				std::this_thread::yield();
			}
			writer.store(me);
		}

		void GAME_ABI BSReadWriteLockUnlockForWrite(RE::BSReadWriteLock* self)
		{
			std::atomic_ref<std::uint32_t> word{ self->lock };
			// At count 1 the outermost hold ends. The writer's tag is cleared before the word is
			// freed; in the other order it could erase the tag of the next writer. At a count of 2
			// only the nesting drops.
			if ((word.load() & RE::BSReadWriteLock::kLockCountMask) == 1) {
				std::atomic_ref<std::uint32_t>{ self->writerThread }.store(0);
				word.store(0, std::memory_order_release);
			} else {
				word.fetch_sub(1, std::memory_order_relaxed);
			}
		}
	}
}
