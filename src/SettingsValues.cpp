// The value rules of the INI file: boolean, integer, real and the lenient
// integer of effect chances. They follow the reader's documented behaviour, but
// are written over the raw value text so that the platform's `long` (64-bit
// here) and C library (locale, "inf", hex floats) change nothing.

#include "SettingsValues.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Utils.h"

namespace Settings
{
	namespace
	{
		// The reader hands over values of fewer than 64 characters to its number parsers.
		constexpr std::size_t kMaxNumberText = 64;

		[[nodiscard]] std::int32_t Saturate(long long v) noexcept
		{
			constexpr auto lo = std::numeric_limits<std::int32_t>::min();
			constexpr auto hi = std::numeric_limits<std::int32_t>::max();
			return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
		}

		[[nodiscard]] bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

		// optional sign, digits with an optional fraction (or a fraction alone), optional exponent.
		[[nodiscard]] bool IsRealText(std::string_view t) noexcept
		{
			std::size_t i = 0;
			if (i < t.size() && (t[i] == '+' || t[i] == '-'))
				++i;
			std::size_t digits = 0;
			while (i < t.size() && IsDigit(t[i]))
				++i, ++digits;
			if (i < t.size() && t[i] == '.') {
				++i;
				while (i < t.size() && IsDigit(t[i]))
					++i, ++digits;
			}
			if (digits == 0)
				return false;
			if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
				++i;
				if (i < t.size() && (t[i] == '+' || t[i] == '-'))
					++i;
				std::size_t expDigits = 0;
				while (i < t.size() && IsDigit(t[i]))
					++i, ++expDigits;
				if (expDigits == 0)
					return false;
			}
			return i == t.size();
		}

		// For a text beyond double's range: does it overflow (true) or underflow?
		[[nodiscard]] bool Overflows(std::string_view t) noexcept
		{
			std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
			long long position = 0;  // decimal exponent of the first significant digit
			bool seenPoint = false;
			bool significant = false;
			for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
				if (t[i] == '.') {
					seenPoint = true;
					continue;
				}
				if (!significant && t[i] != '0')
					significant = true;
				if (significant && !seenPoint)
					++position;
				else if (!significant && seenPoint)
					--position;
			}
			long long exponent = 0;
			if (i < t.size()) {
				const auto* first = t.data() + i + 1;
				if (*first == '+')
					++first;
				const auto r = std::from_chars(first, t.data() + t.size(), exponent);
				if (r.ec == std::errc::result_out_of_range)
					exponent = (*first == '-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
			}
			return significant && position + exponent > 0;
		}

		// Beyond float's range the conversion would be undefined; the reader gets infinity.
		[[nodiscard]] float ToFloat(double v) noexcept
		{
			if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
				return v < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
			return static_cast<float>(v);
		}
	}

	bool ReadBool(std::optional<std::string_view> text, bool def) noexcept
	{
		if (!text || text->empty())
			return def;
		switch ((*text)[0]) {
		case '1':
		case 't':
		case 'T':
		case 'y':
		case 'Y':
			return true;
		case '0':
		case 'f':
		case 'F':
		case 'n':
		case 'N':
			return false;
		case 'o':
		case 'O':
			if (text->size() > 1) {
				const char c = (*text)[1];
				if (c == 'n' || c == 'N')
					return true;
				if (c == 'f' || c == 'F')
					return false;
			}
			return def;
		default:
			return def;
		}
	}

	std::optional<std::int32_t> ReadIntStrict(std::optional<std::string_view> text) noexcept
	{
		if (!text || text->empty() || text->size() >= kMaxNumberText)
			return std::nullopt;
		// The C library's reading (blanks, sign) on a terminated copy, without allocating.
		char buffer[kMaxNumberText];
		std::memcpy(buffer, text->data(), text->size());
		buffer[text->size()] = '\0';

		const bool hex = text->size() >= 2 && buffer[0] == '0' && (buffer[1] == 'x' || buffer[1] == 'X');
		const char* start = hex ? buffer + 2 : buffer;
		if (*start == '\0')
			return std::nullopt;
		char* end = nullptr;
		errno = 0;
		const long long v = std::strtoll(start, &end, hex ? 16 : 10);
		if (end == start || *end != '\0')
			return std::nullopt;
		return Saturate(v);
	}

	std::int32_t ReadInt(std::optional<std::string_view> text, std::int32_t def) noexcept
	{
		return ReadIntStrict(text).value_or(def);
	}

	std::optional<double> ReadRealStrict(std::optional<std::string_view> text) noexcept
	{
		if (!text || text->empty() || text->size() >= kMaxNumberText || !IsRealText(*text))
			return std::nullopt;
		const char* first = text->data();
		const char* last = text->data() + text->size();
		if (*first == '+')
			++first;  // from_chars takes no '+'
		double v = 0.0;
		const auto r = std::from_chars(first, last, v, std::chars_format::general);
		if (r.ec == std::errc::result_out_of_range) {
			const bool negative = (*text)[0] == '-';
			v = Overflows(*text) ? std::numeric_limits<double>::infinity() : 0.0;
			return negative ? -v : v;
		}
		if (r.ec != std::errc() || r.ptr != last)
			return std::nullopt;
		return v;
	}

	float ReadReal(std::optional<std::string_view> text, float def) noexcept
	{
		const auto v = ReadRealStrict(text);
		return v ? ToFloat(*v) : def;
	}

	float ReadPercent(std::optional<std::string_view> text, float def) noexcept
	{
		const auto v = ReadRealStrict(text);
		return v ? ToFloat(*v) / 100.0F : def;
	}

	std::int32_t ReadLenientInt(std::string_view text) noexcept
	{
		std::size_t i = 0;
		while (i < text.size() && kBlanks.find(text[i]) != std::string_view::npos)
			++i;
		bool negative = false;
		if (i < text.size() && (text[i] == '+' || text[i] == '-'))
			negative = text[i++] == '-';
		long long v = 0;
		for (; i < text.size() && IsDigit(text[i]); ++i) {
			v = v * 10 + (text[i] - '0');
			if (v > 1LL << 32)
				v = 1LL << 32;  // already beyond int32 either way; keeps the sum from overflowing
		}
		return Saturate(negative ? -v : v);
	}
}
