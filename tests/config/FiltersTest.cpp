// The keyword-line grammar: filters, their type letter, terms and negation, and
// the two error messages with their counts.
#include <gtest/gtest.h>

#include "Settings.h"

namespace
{
	using Settings::FilterType;

	struct Term
	{
		// The expected text without the '-' that negated it.
		std::string text;
		bool negated;
	};

	struct GoodFilter
	{
		const char* text;
		FilterType type;
		std::vector<Term> terms;
	};

	// The text after the colon is split at '+', then each piece loses one leading '-'. W:X+-Y
	// gives X and a negated Y. Empty pieces are kept except at the end: A:+X has two terms, A:X+
	// has one.
	TEST(KeywordFilter, ParsesTypeAndTerms)
	{
		const GoodFilter cases[] = {
			{ "A:ActorTypeNPC", FilterType::Actor, { { "ActorTypeNPC", false } } },
			{ "E:ArmorHelmet+ArmorHeavy", FilterType::Armor, { { "ArmorHelmet", false }, { "ArmorHeavy", false } } },
			{ "M:-MagicDamageFire", FilterType::MagicEffect, { { "MagicDamageFire", true } } },
			{ "W:X+-Y", FilterType::Weapon, { { "X", false }, { "Y", true } } },
			{ "A:X+", FilterType::Actor, { { "X", false } } },          // the empty last piece is dropped
			{ "A:+X", FilterType::Actor, { { "", false }, { "X", false } } },
			{ "A:-", FilterType::Actor, { { "", true } } },
			{ "A:--X", FilterType::Actor, { { "-X", true } } },          // only the first '-' negates
			{ "A:- X", FilterType::Actor, { { "X", true } } },           // trimmed after the '-'
			{ "A:actortypenpc", FilterType::Actor, { { "actortypenpc", false } } },
		};
		for (const auto& c : cases) {
			const auto r = Settings::TryCreateFilterFromString(c.text);
			ASSERT_FALSE(r.error) << c.text << ": " << r.error->message;
			EXPECT_EQ(r.filter.type, c.type) << c.text;
			// Stops the test on a mismatch, because the loop below indexes both lists by the
			// expected count.
			ASSERT_EQ(r.filter.terms.size(), c.terms.size()) << c.text;
			for (std::size_t i = 0; i < c.terms.size(); ++i) {
				EXPECT_EQ(r.filter.terms[i].text, c.terms[i].text) << c.text << " term " << i;
				EXPECT_EQ(r.filter.terms[i].negated, c.terms[i].negated) << c.text << " term " << i;
			}
		}
	}

	struct BadFilter
	{
		const char* text;
		Settings::ErrorKind kind;
		const char* message;
	};

	// The number in the message is not always the count of colons: "A:" holds one and is reported
	// with 0, since nothing follows it. ":Foo" passes the format check and fails on its empty
	// type. Type letters heed case, so "a" is unknown.
	TEST(KeywordFilter, MalformedFiltersAndTheirMessages)
	{
		using Settings::ErrorKind;
		const BadFilter cases[] = {
			{ "A:Foo:Bar", ErrorKind::KeywordFormat, "Invalid keyword format. Expecting 1 of ':' but found 2. (A:Foo:Bar)" },
			{ "Foo", ErrorKind::KeywordFormat, "Invalid keyword format. Expecting 1 of ':' but found 0. (Foo)" },
			{ "A:", ErrorKind::KeywordFormat, "Invalid keyword format. Expecting 1 of ':' but found 0. (A:)" },
			{ "", ErrorKind::KeywordFormat, "Invalid keyword format. Expecting 1 of ':' but found 0. ()" },
			{ "A::X", ErrorKind::KeywordFormat, "Invalid keyword format. Expecting 1 of ':' but found 2. (A::X)" },
			{ "a:ActorTypeNPC", ErrorKind::KeywordType, "Unknown keyword type: a." },
			{ "X:Foo", ErrorKind::KeywordType, "Unknown keyword type: X." },
			{ "AE:Foo", ErrorKind::KeywordType, "Unknown keyword type: AE." },
			{ ":Foo", ErrorKind::KeywordType, "Unknown keyword type: ." },
		};
		for (const auto& c : cases) {
			const auto r = Settings::TryCreateFilterFromString(c.text);
			// The error is dereferenced below, so the test must stop here if there is none.
			ASSERT_TRUE(r.error) << c.text;
			EXPECT_EQ(r.error->kind, c.kind) << c.text;
			EXPECT_EQ(r.error->message, c.message);
		}
	}

	TEST(KeywordLine, SplitsAtBlanksAndCommasAndSetsTheTypeMask)
	{
		std::vector<Settings::StringFilterList> list;
		// A comma with a blank after it, or two blanks, separates only once, so this line gives
		// four filters.
		ASSERT_FALSE(Settings::TryAppendFilterList(list, "A:X, E:Y  M:Z,W:V"));
		ASSERT_FALSE(Settings::TryAppendFilterList(list, "A:X A:Y"));
		// A comma at the end adds no empty filter, unlike one at the start.
		ASSERT_FALSE(Settings::TryAppendFilterList(list, "E:Y,"));
		ASSERT_EQ(list.size(), 3u);
		EXPECT_EQ(list[0].filters.size(), 4u);
		// Each type sets one bit, A the lowest and E the next. Two filters of the same type share
		// a bit, as the 0b0001 below shows.
		EXPECT_EQ(list[0].typeMask, 0b1111u);
		EXPECT_EQ(list[1].filters.size(), 2u);
		EXPECT_EQ(list[1].typeMask, 0b0001u);
		EXPECT_EQ(list[2].filters.size(), 1u);
		EXPECT_EQ(list[2].typeMask, 0b0010u);
		EXPECT_TRUE(list[2].Has(FilterType::Armor));
		EXPECT_FALSE(list[2].Has(FilterType::Actor));

		// A line that begins with a comma has an empty first filter; nothing is appended.
		const auto error = Settings::TryAppendFilterList(list, ",A:X");
		ASSERT_TRUE(error);
		EXPECT_EQ(error->message, "Invalid keyword format. Expecting 1 of ':' but found 0. ()");
		const auto second = Settings::TryAppendFilterList(list, "A:X b:Y");
		ASSERT_TRUE(second);
		EXPECT_EQ(second->message, "Unknown keyword type: b.");
		// The line "A:X b:Y" began with a valid filter, yet nothing of it was kept: a line is
		// appended whole or not at all.
		EXPECT_EQ(list.size(), 3u);
	}
}
