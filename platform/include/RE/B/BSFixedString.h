#pragma once
// A pooled, case-insensitive game string: one pointer to the pooled text. Equal texts
// (ignoring case) share one pooled pointer, so comparison is by pointer; null stands for
// the empty text. The pool counts one reference per string object.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace RE
{
	// The pool's record, 0x18 bytes right before every pooled text.
	struct BSStringPool
	{
		struct Entry
		{
			enum : std::uint16_t
			{
				kRefCountMask = 0x7FFF,  // a count that reaches it stays there: the text is pinned
				kWide = 0x8000,
			};

			Entry* left;           // 00
			std::uint16_t flags;   // 08: the reference count in the low 15 bits
			std::uint16_t crc;     // 0A
			std::uint32_t pad0C;   // 0C
			std::uint32_t length;  // 10: low 24 bits (shares its place with `right` in a chain)
			std::uint32_t pad14;   // 14

			[[nodiscard]] static Entry* Of(const char* text) noexcept
			{
				return reinterpret_cast<Entry*>(const_cast<char*>(text) - sizeof(Entry));
			}
			[[nodiscard]] const char* text() const noexcept { return reinterpret_cast<const char*>(this + 1); }
		};
		static_assert(sizeof(Entry) == 0x18);
		static_assert(offsetof(Entry, flags) == 0x08);
		static_assert(offsetof(Entry, crc) == 0x0A);
		static_assert(offsetof(Entry, length) == 0x10);
	};

	class BSFixedString
	{
	public:
		BSFixedString() noexcept = default;
		BSFixedString(const char* text);  // NOLINT: implicit like the game's own
		BSFixedString(std::string_view text);
		BSFixedString(const BSFixedString& other) noexcept;
		BSFixedString(BSFixedString&& other) noexcept : _data(std::exchange(other._data, nullptr)) {}
		BSFixedString& operator=(const BSFixedString& other) noexcept;
		BSFixedString& operator=(BSFixedString&& other) noexcept;
		~BSFixedString();

		[[nodiscard]] const char* c_str() const noexcept { return _data ? _data : ""; }
		[[nodiscard]] const char* data() const noexcept { return c_str(); }
		[[nodiscard]] std::size_t size() const noexcept { return _data ? std::strlen(_data) : 0; }
		[[nodiscard]] std::size_t length() const noexcept { return size(); }
		[[nodiscard]] bool empty() const noexcept { return !_data || !*_data; }
		[[nodiscard]] std::string_view view() const noexcept { return { c_str(), size() }; }
		[[nodiscard]] const char* pooled() const noexcept { return _data; }

		friend bool operator==(const BSFixedString& a, const BSFixedString& b) noexcept
		{
			return a._data == b._data || (a.empty() && b.empty());
		}

		// For the game's side, which owns the pool.
		[[nodiscard]] static BSFixedString Adopt(const char* pooled) noexcept
		{
			BSFixedString s;
			s._data = pooled;
			return s;
		}
		const char* Release() noexcept { return std::exchange(_data, nullptr); }

	private:
		void ReleaseRef() noexcept;
		const char* _data{ nullptr };  // 00
	};
	static_assert(sizeof(BSFixedString) == 0x08);
}
