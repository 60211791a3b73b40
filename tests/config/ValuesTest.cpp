// The value rules of the INI: booleans, integers (hex, 32-bit saturation),
// reals, and the lenient integer of effect chances.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "Settings.h"

namespace
{
	using Text = std::optional<std::string_view>;
	// Checks the functions that turn one INI value into a boolean, integer or real, using tables
	// of text and expected result. In the integer and real tables an expected nullopt means the
	// text is refused: the strict reader returns nullopt and the reader with a default returns
	// that default. A missing value and an empty one are treated alike. ReadBool and
	// ReadRealStrict do not skip leading blanks, so trimming has to happen before them, whereas
	// ReadLenientInt skips blanks itself.
	constexpr auto kMissing = std::nullopt;

	struct BoolCase
	{
		Text text;
		bool def;
		bool expected;
	};

	TEST(ReadBool, FirstCharacterDecidesElseTheDefault)
	{
		// A text that decides is paired with the opposite default, so a pass cannot come from the
		// default. "maybe" and "o" are tried with both defaults to show that the default comes
		// through. After an 'o' the second character decides, in either case: 'n' is true, 'f' is
		// false.
		const BoolCase cases[] = {
			{ kMissing, true, true }, { kMissing, false, false }, { "", true, true }, { "", false, false },
			{ "1", false, true }, { "true", false, true }, { "T", false, true }, { "yes", false, true },
			{ "Y", false, true }, { "0", true, false }, { "false", true, false }, { "F", true, false },
			{ "no", true, false }, { "N", true, false }, { "on", false, true }, { "ON", false, true },
			{ "off", true, false }, { "OFF", true, false }, { "oF", true, false },
			{ "o", true, true }, { "o", false, false }, { "ox", true, true },  // 'o' alone decides nothing
			{ "maybe", true, true }, { "maybe", false, false }, { " 1", false, false }, { "2", true, true },
			{ "10", false, true }, { "tomato", false, true },  // only the first character counts
		};
		for (const auto& c : cases)
			EXPECT_EQ(Settings::ReadBool(c.text, c.def), c.expected)
				<< '"' << c.text.value_or("<missing>") << "\" default " << c.def;
	}

	struct IntCase
	{
		Text text;
		std::optional<std::int32_t> expected;  // none: the default
	};

	TEST(ReadInt, DecimalHexAndSaturationElseTheDefault)
	{
		constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
		constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
		// Out-of-range numbers saturate, but malformed ones are refused. Length has a limit of its
		// own: the same value 1 is read from 63 characters and refused at 64, so leading zeros
		// count towards it.
		const IntCase cases[] = {
			{ kMissing, std::nullopt },
			{ "", std::nullopt },
			{ "0", 0 },
			{ "42", 42 },
			{ "-17", -17 },
			{ "+5", 5 },
			{ "0x3", 3 },
			{ "0X1f", 31 },
			{ "0xFF8000", 0xFF8000 },
			{ "0x00FF00", 0x00FF00 },
			{ "0x", std::nullopt },
			{ "0xZ", std::nullopt },
			{ "#00FF00", std::nullopt },
			{ "three", std::nullopt },
			{ "2.0", std::nullopt },
			{ "2a", std::nullopt },
			{ "2 ; comment", std::nullopt },
			{ "2147483647", kMax },
			{ "2147483648", kMax },
			{ "99999999999999999999", kMax },
			{ "-2147483648", kMin },
			{ "-2147483649", kMin },
			{ "0xFFFFFFFF", kMax },  // 4294967295 saturates; it is no negative bit pattern
			{ "0x7FFFFFFF", kMax },
			{ "010", 10 },  // decimal, not octal
			{ std::string_view("000000000000000000000000000000000000000000000000000000000000001"), 1 },   // 63 chars
			{ std::string_view("0000000000000000000000000000000000000000000000000000000000000001"), std::nullopt },  // 64
		};
		for (const auto& c : cases) {
			const auto label = std::string(c.text.value_or("<missing>"));
			EXPECT_EQ(Settings::ReadIntStrict(c.text), c.expected) << label;
			// -99 is no row's expected value, so seeing it proves that the default was used.
			EXPECT_EQ(Settings::ReadInt(c.text, -99), c.expected.value_or(-99)) << label;
		}
	}

	struct RealCase
	{
		Text text;
		std::optional<double> expected;
	};

	TEST(ReadReal, UsualNotationWhollyConsumedElseTheDefault)
	{
		// A number too large for a double becomes infinity and one too small becomes 0, yet the
		// words "inf" and "nan" are refused, as is hexadecimal notation.
		const RealCase cases[] = {
			{ kMissing, std::nullopt },
			{ "", std::nullopt },
			{ "1", 1.0 },
			{ "1.5", 1.5 },
			{ "-0.25", -0.25 },
			{ "+2", 2.0 },
			{ ".5", 0.5 },
			{ "5.", 5.0 },
			{ "1e1", 10.0 },
			{ "2.5E-1", 0.25 },
			{ "1e+2", 100.0 },
			{ "1e", std::nullopt },
			{ "e1", std::nullopt },
			{ ".", std::nullopt },
			{ "1.5x", std::nullopt },
			{ "1,5", std::nullopt },
			{ "inf", std::nullopt },
			{ "nan", std::nullopt },
			{ "0x1p3", std::nullopt },
			{ "2 ; comment", std::nullopt },
			{ " 2", std::nullopt },
			{ "1e999", std::numeric_limits<double>::infinity() },
			{ "-1e999", -std::numeric_limits<double>::infinity() },
			{ "1e-999", 0.0 },
		};
		for (const auto& c : cases)
			EXPECT_EQ(Settings::ReadRealStrict(c.text), c.expected) << c.text.value_or("<missing>");

		EXPECT_EQ(Settings::ReadReal("1e1", 0.0F), 10.0F);
		EXPECT_EQ(Settings::ReadReal("junk", 7.5F), 7.5F);
		// 1e300 fits a double but not a float, so it turns into infinity on the way to the option.
		EXPECT_EQ(Settings::ReadReal("1e300", 0.0F), std::numeric_limits<float>::infinity());
		EXPECT_EQ(Settings::ReadReal("0.04", 0.0F), 0.04F);  // read as double, stored as float
	}

	struct LenientCase
	{
		std::string_view text;
		std::int32_t expected;
	};

	TEST(ReadLenientInt, LeadingNumberOrZero)
	{
		// Reads optional blanks, a sign and digits, then stops at the first other character: "3.9"
		// gives 3 without rounding and "12abc" gives 12, where ReadIntStrict would refuse both. No
		// digits at all gives 0, and both ends saturate.
		const LenientCase cases[] = {
			{ "50", 50 }, { "  30", 30 }, { "\t-7", -7 }, { "+8", 8 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 },
			{ "-", 0 }, { "3.9", 3 }, { "99999999999", std::numeric_limits<std::int32_t>::max() },
			{ "-99999999999", std::numeric_limits<std::int32_t>::min() },
		};
		for (const auto& c : cases)
			EXPECT_EQ(Settings::ReadLenientInt(c.text), c.expected) << '"' << c.text << '"';
	}
}
