// Pooled strings. The game makes and releases them; a copy counts one more reference inline,
// as the game's own code does, in the pool's record before the text.
#include "RE/B/BSFixedString.h"

#include <atomic>
#include <string>

#include "Game.h"

namespace RE
{
	namespace
	{
		void Construct(BSFixedString& self, const char* text)
		{
			// The empty text is null, without asking the game.
			if (text && *text)
				detail::GameFunction<GameFunction::BSFixedStringCtor, Offset::kBSFixedStringCtor>()(&self, text);
		}

		// A compare-and-swap on the low 15 bits of the entry's flags; a pinned count stays.
		void AddRef(const char* pooled) noexcept
		{
			if (!pooled)
				return;
			std::atomic_ref<std::uint16_t> flags{ BSStringPool::Entry::Of(pooled)->flags };
			auto current = flags.load(std::memory_order_relaxed);
			while ((current & BSStringPool::Entry::kRefCountMask) != BSStringPool::Entry::kRefCountMask &&
				   !flags.compare_exchange_weak(current, static_cast<std::uint16_t>(current + 1), std::memory_order_relaxed)) {
			}
		}
	}

	BSFixedString::BSFixedString(const char* text)
	{
		Construct(*this, text);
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
			Construct(*this, buffer);
		} else {
			Construct(*this, std::string{ text }.c_str());
		}
	}

	BSFixedString::BSFixedString(const BSFixedString& other) noexcept :
		_data(other._data)
	{
		AddRef(_data);
	}

	BSFixedString& BSFixedString::operator=(const BSFixedString& other) noexcept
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
		if (_data)
			detail::GameFunction<GameFunction::BSFixedStringRelease, Offset::kBSFixedStringRelease>()(_data);
		_data = nullptr;
	}
}
