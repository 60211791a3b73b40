// The game's string pool: one pooled text per spelling ignoring case, counted.
#include <cstring>
#include <memory>
#include <new>

#include "Internal.h"

namespace sim
{
	std::string Folded(std::string_view text)
	{
		std::string key{ text };
		for (auto& c : key)
			if (c >= 'A' && c <= 'Z')
				c = static_cast<char>(c - 'A' + 'a');
		return key;
	}

	const char* Game::Intern(std::string_view text)
	{
		if (text.empty())
			return nullptr;
		auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		auto key = Folded(text);
		auto found = s.strings.find(key);
		if (found == s.strings.end()) {
			PooledText pooled;
			pooled.text = std::make_unique<char[]>(text.size() + 1);
			std::memcpy(pooled.text.get(), text.data(), text.size());
			pooled.text[text.size()] = '\0';
			found = s.strings.emplace(key, std::move(pooled)).first;
			s.stringKeys.emplace(found->second.text.get(), std::move(key));
		}
		++found->second.refs;
		return found->second.text.get();
	}

	void AddStringRef(const char* pooled) noexcept
	{
		if (!pooled)
			return;
		auto& s = S();
		std::lock_guard lock{ s.stringMutex };
		const auto key = s.stringKeys.find(pooled);
		if (key == s.stringKeys.end()) {
			++s.stringErrors;
			return;
		}
		++s.strings.at(key->second).refs;
	}

	void Game::ReleaseString(const char* pooled) noexcept
	{
		if (!pooled)
			return;
		auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		const auto key = s.stringKeys.find(pooled);
		if (key == s.stringKeys.end()) {
			++s.stringErrors;
			return;
		}
		auto entry = s.strings.find(key->second);
		// The last reference frees the text, so a use after release reads freed memory.
		if (--entry->second.refs == 0) {
			s.stringKeys.erase(key);
			s.strings.erase(entry);
		}
	}

	std::uint32_t Game::StringRefs(const char* pooled) const noexcept
	{
		const auto& s = state();
		std::lock_guard lock{ s.stringMutex };
		const auto key = s.stringKeys.find(pooled);
		return key == s.stringKeys.end() ? 0 : s.strings.at(key->second).refs;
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
