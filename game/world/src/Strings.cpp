// The game's string pool: one pooled text per spelling ignoring case, each right after the
// pool's 0x18-byte record, whose flags hold the count (the kit counts copies there itself).
// Look-ups of texts already pooled allocate nothing.
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "RE/C/CRC.h"

#include "GameFunctions.h"

#include "State.h"
#include "Strings.h"

namespace sim
{
	namespace
	{
		char Lower(char c) noexcept
		{
			return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
		}
	}

	std::size_t FoldedHash::operator()(std::string_view text) const noexcept
	{
		std::size_t hash = 14695981039346656037ULL;
		for (const char c : text)
			hash = (hash ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ULL;
		return hash;
	}

	bool FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept
	{
		if (a.size() != b.size())
			return false;
		for (std::size_t i = 0; i < a.size(); ++i)
			if (Lower(a[i]) != Lower(b[i]))
				return false;
		return true;
	}

	namespace
	{
		using Entry = RE::BSStringPool::Entry;

		std::atomic_ref<std::uint16_t> Count(Entry& entry) noexcept
		{
			return std::atomic_ref<std::uint16_t>{ entry.flags };
		}

		// One more reference, unless the count is pinned at its top, as the kit's own add-ref does.
		void Acquire(Entry& entry) noexcept
		{
			auto count = Count(entry);
			auto current = count.load();
			while ((current & Entry::kRefCountMask) != Entry::kRefCountMask &&
				   !count.compare_exchange_weak(current, static_cast<std::uint16_t>(current + 1))) {
			}
		}

		// One reference fewer; true when it was the last. A pinned count stays.
		bool Drop(Entry& entry) noexcept
		{
			auto count = Count(entry);
			auto current = count.load();
			for (;;) {
				const auto refs = current & Entry::kRefCountMask;
				if (refs == Entry::kRefCountMask)
					return false;
				if (count.compare_exchange_weak(current, static_cast<std::uint16_t>(current - 1)))
					return refs == 1;
			}
		}
	}

	const char* Game::Intern(std::string_view text)
	{
		if (text.empty())
			return nullptr;
		auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		auto found = s.strings.find(text);
		if (found == s.strings.end()) {
			// The pool's record, then the text and its terminator, all zeroed.
			PooledText pooled;
			pooled.block = std::make_unique<std::uint64_t[]>((sizeof(Entry) + text.size() + 1 + 7) / 8);
			pooled.entry = reinterpret_cast<Entry*>(pooled.block.get());
			pooled.entry->length = static_cast<std::uint32_t>(text.size()) & 0xFFFFFF;
			pooled.entry->crc = static_cast<std::uint16_t>(
				RE::GenerateCRC32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
			std::memcpy(const_cast<char*>(pooled.entry->text()), text.data(), text.size());
			found = s.strings.emplace(std::string{ text }, std::move(pooled)).first;
			s.pooled.emplace(found->second.entry->text(), &found->second);
		}
		Acquire(*found->second.entry);
		return found->second.entry->text();
	}

	void Game::ReleaseString(const char* pooled) noexcept
	{
		if (!pooled)
			return;
		auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		const auto entry = s.pooled.find(pooled);
		if (entry == s.pooled.end() || (Count(*entry->second->entry).load() & Entry::kRefCountMask) == 0) {
			++s.stringErrors;
			return;
		}
		// The last reference frees the text, so a use after release reads freed memory.
		if (Drop(*entry->second->entry)) {
			s.pooled.erase(entry);
			s.strings.erase(s.strings.find(std::string_view{ pooled }));
		}
	}

	std::uint32_t Game::StringRefs(const char* pooled) const noexcept
	{
		const auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		const auto entry = s.pooled.find(pooled);
		return entry == s.pooled.end() ? 0 : Count(*entry->second->entry).load() & Entry::kRefCountMask;
	}

	std::size_t Game::PooledStrings() const noexcept
	{
		const auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		return s.strings.size();
	}

	std::size_t Game::StringPoolErrors() const noexcept
	{
		const auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		return s.stringErrors;
	}

	void SetString(RE::BSFixedString& field, std::string_view text)
	{
		::new (&field) RE::BSFixedString(RE::BSFixedString::Adopt(Game::Get().Intern(text)));
	}

	namespace abi
	{
		RE::BSFixedString* GAME_ABI BSFixedStringCtor(RE::BSFixedString* self, const char* text)
		{
			// Writes the pooled pointer over whatever *self held, as the game's constructor does.
			*reinterpret_cast<const char**>(self) = text && *text ? Game::Get().Intern(text) : nullptr;
			return self;
		}

		void GAME_ABI BSFixedStringRelease(const char*& pooled)
		{
			Game::Get().ReleaseString(pooled);
			pooled = nullptr;
		}
	}
}
