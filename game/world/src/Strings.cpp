// The game's string pool: one pooled text per spelling ignoring case, counted. Look-ups of
// texts already pooled allocate nothing.
#include <cstring>
#include <memory>
#include <new>

#include "Internal.h"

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

// GCC 12 at -O3 assumes the copy below may span half the address space and warns
// (false positives: the length is that of an existing view).
#if defined(__GNUC__) && !defined(__clang__)
#	pragma GCC diagnostic push
#	pragma GCC diagnostic ignored "-Wrestrict"
#	pragma GCC diagnostic ignored "-Wstringop-overflow"
#	pragma GCC diagnostic ignored "-Warray-bounds"
#endif
	const char* Game::Intern(std::string_view text)
	{
		if (text.empty())
			return nullptr;
		auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		auto found = s.strings.find(text);
		if (found == s.strings.end()) {
			PooledText entry;
			entry.text = std::make_unique<char[]>(text.size() + 1);
			text.copy(entry.text.get(), text.size());  // make_unique<char[]> zeroed the terminator
			found = s.strings.emplace(std::string{ text }, std::move(entry)).first;
			s.pooled.emplace(found->second.text.get(), &found->second);
		}
		++found->second.refs;
		return found->second.text.get();
	}
#if defined(__GNUC__) && !defined(__clang__)
#	pragma GCC diagnostic pop
#endif

	void AddStringRef(const char* pooled) noexcept
	{
		if (!pooled)
			return;
		auto& s = S();
		std::lock_guard lock{ s.stringMutex };
		const auto entry = s.pooled.find(pooled);
		if (entry == s.pooled.end()) {
			++s.stringErrors;
			return;
		}
		++entry->second->refs;
	}

	void Game::ReleaseString(const char* pooled) noexcept
	{
		if (!pooled)
			return;
		auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		const auto entry = s.pooled.find(pooled);
		if (entry == s.pooled.end()) {
			++s.stringErrors;
			return;
		}
		// The last reference frees the text, so a use after release reads freed memory.
		if (--entry->second->refs == 0) {
			s.pooled.erase(entry);
			s.strings.erase(s.strings.find(std::string_view{ pooled }));
		}
	}

	std::uint32_t Game::StringRefs(const char* pooled) const noexcept
	{
		const auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		const auto entry = s.pooled.find(pooled);
		return entry == s.pooled.end() ? 0 : entry->second->refs;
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
}
