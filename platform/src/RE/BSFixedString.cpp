// Pooled strings: the game's pool counts one reference per string object.
#include <cstring>
#include <string>

#include "RE/BSCore.h"

#include "Game.h"

namespace RE
{
	namespace
	{
		const char* Lookup(const char* text)
		{
			if (!text || !*text)
				return nullptr;  // the empty text is null, without asking the game
			return detail::GameFunction<GameFunction::StringCacheLookup, Offset::kStringCacheLookup>()(text);
		}

		void AddRef(const char* pooled)
		{
			if (pooled)
				detail::GameFunction<GameFunction::StringCacheAddRef, Offset::kStringCacheAddRef>()(pooled);
		}
	}

	BSFixedString::BSFixedString(const char* text) :
		_data(Lookup(text))
	{
	}

	BSFixedString::BSFixedString(std::string_view text)
	{
		if (text.empty())
			return;
		// The game takes a terminated text; most editor IDs fit the buffer.
		char buffer[256];
		if (text.size() < sizeof buffer) {
			std::memcpy(buffer, text.data(), text.size());
			buffer[text.size()] = '\0';
			_data = Lookup(buffer);
		} else {
			_data = Lookup(std::string{ text }.c_str());
		}
	}

	BSFixedString::BSFixedString(const BSFixedString& other) :
		_data(other._data)
	{
		AddRef(_data);
	}

	BSFixedString& BSFixedString::operator=(const BSFixedString& other)
	{
		if (this != &other) {
			AddRef(other._data);
			ReleaseRef();
			_data = other._data;
		}
		return *this;
	}

	BSFixedString& BSFixedString::operator=(BSFixedString&& other) noexcept
	{
		if (this != &other) {
			ReleaseRef();
			_data = std::exchange(other._data, nullptr);
		}
		return *this;
	}

	BSFixedString::~BSFixedString()
	{
		ReleaseRef();
	}

	void BSFixedString::ReleaseRef() noexcept
	{
		if (const char* pooled = std::exchange(_data, nullptr))
			detail::GameFunction<GameFunction::StringCacheRelease, Offset::kStringCacheRelease>()(pooled);
	}
}
