// The kit's pooled strings, heap, editor-ID table and handle look-ups, against the game.
#include <set>

#include "KitTest.h"
#include "sim/Runtimes.h"

namespace
{
	using namespace gametest;

	class KitCoreTest : public KitTest
	{
	};

	TEST_F(KitCoreTest, FixedStringsArePooledIgnoringCaseAndCounted)
	{
		// The pool may already hold strings at this point, so the check after the scope compares
		// with this count and not with zero.
		const auto before = game().PooledStrings();
		{
			RE::BSFixedString a{ "WeapTypeBow" };
			// The view covers 11 characters, exactly "WEAPTYPEBOW", while the text behind it runs
			// on. Pooling must therefore go by the view's length and not read up to the
			// terminator.
			RE::BSFixedString b{ std::string_view{ "WEAPTYPEBOW-and-more", 11 } };
			EXPECT_EQ(a.pooled(), b.pooled());
			EXPECT_TRUE(a == b);
			EXPECT_EQ(game().StringRefs(a.pooled()), 2U);

			RE::BSFixedString copy{ a };
			EXPECT_EQ(game().StringRefs(a.pooled()), 3U);
			RE::BSFixedString moved{ std::move(copy) };
			EXPECT_EQ(game().StringRefs(a.pooled()), 3U) << "a move takes the reference over";
			EXPECT_EQ(copy.pooled(), nullptr);

			RE::BSFixedString other{ "Other" };
			other = a;  // drops "Other", counts a once more
			EXPECT_EQ(game().StringRefs(a.pooled()), 4U);
			// Assignment drops the reference that other held on this same text and takes over the
			// one in moved. That leaves a, b and other, so the count goes from 4 to 3.
			other = std::move(moved);
			EXPECT_EQ(game().StringRefs(a.pooled()), 3U);
			other = other;  // NOLINT: self-assignment keeps the count
			EXPECT_EQ(game().StringRefs(a.pooled()), 3U);

			// 300 characters exceed what an 8-bit length could express, so a cut text would show
			// in the comparison.
			const std::string longText(300, 'x');
			RE::BSFixedString big{ std::string_view{ longText } };
			EXPECT_EQ(big.view(), longText);
		}
		// The scope's end has run the destructors by now. A reference leaked by any copy, move or
		// assignment above would keep its text in the pool and raise this count.
		EXPECT_EQ(game().PooledStrings(), before) << "every reference was released";
		EXPECT_EQ(game().StringPoolErrors(), 0U);

		RE::BSFixedString empty{ "" };
		EXPECT_EQ(empty.pooled(), nullptr);
		EXPECT_TRUE(empty.empty());
		EXPECT_TRUE(empty == RE::BSFixedString{});
	}

	TEST_F(KitCoreTest, EditorIDTableFindsWhatWasInsertedThroughTheHeadersFind)
	{
		// Enough forms to grow the table several times and chain collisions.
		std::vector<RE::BGSKeyword*> keywords;
		for (int i = 0; i < 300; ++i)
			keywords.push_back(sim::MakeKeyword("Keyword" + std::to_string(i)));
		auto* perk = sim::MakePerk(sim::PerkSpec{ "HeadshotPerk", "Headshot", {}, 0 });
		// Gives the perk's form a second key in the table, to be found below under a different
		// case.
		game().AddEditorID(&perk->form, "HeadshotAlias");

		const auto* table = RE::TESForm::GetAllFormsByEditorID();
		ASSERT_EQ(table, game().EditorIDTable());
		for (int i = 0; i < 300; ++i) {
			// The key is upper case while the form was made as "Keyword0", "Keyword1" and so on.
			// The match works because the key is a pooled string, and pooling ignores case.
			const auto* slot = table->Find(RE::BSFixedString{ "KEYWORD" + std::to_string(i) });
			ASSERT_NE(slot, nullptr) << i;
			EXPECT_EQ(slot->value, keywords[static_cast<std::size_t>(i)]->AsForm());
		}
		EXPECT_EQ(table->Find(RE::BSFixedString{ "headshotalias" })->value, &perk->form);
		// The loop made indices 0 to 299, so this name is the first one past them and must miss.
		EXPECT_EQ(table->Find(RE::BSFixedString{ "Keyword300" }), nullptr);
		EXPECT_EQ(table->Find(RE::BSFixedString{ "" }), nullptr);

		std::set<std::string> seen;
		std::size_t visits = 0;
		// An entry visited twice would raise visits but not seen, and a skipped one would leave
		// visits below the table's size. The two counts together catch both.
		table->ForEach([&](const RE::BSFixedString& key, RE::TESForm*) {
			seen.insert(key.c_str());
			++visits;
		});
		EXPECT_EQ(visits, table->size());
		EXPECT_EQ(seen.size(), visits) << "each entry once";
		EXPECT_TRUE(seen.contains("HeadshotAlias"));

		game().RemoveEditorIDTable();
		EXPECT_EQ(RE::TESForm::GetAllFormsByEditorID(), nullptr);
	}

	TEST_F(KitCoreTest, HandleLookupsAreCountedAndInvalidationEndsThem)
	{
		auto* actor = sim::PlaceActor(sim::ActorSpec{});
		const auto handle = game().HandleOf(actor);
		EXPECT_EQ(game().RefCount(actor), 1U);
		{
			// The result owns a reference, so the actor's count goes 1, 2, then 3 with the copy,
			// and back to 1 when both leave the scope.
			auto found = RE::LookupReferenceByHandle(handle);
			ASSERT_EQ(found.get(), actor->AsReference());
			EXPECT_EQ(game().RefCount(actor), 2U);
			auto again = found;
			EXPECT_EQ(game().RefCount(actor), 3U);
		}
		EXPECT_EQ(game().RefCount(actor), 1U) << "released after use";
		EXPECT_FALSE(RE::LookupReferenceByHandle(RE::ObjectRefHandle{}));
		// Only the link from handle to actor ends here. The actor itself stays, and the failed
		// look-up after it leaves its count at 1.
		game().InvalidateHandle(handle);
		EXPECT_FALSE(RE::LookupReferenceByHandle(handle));
		EXPECT_EQ(game().RefCount(actor), 1U);
	}

	TEST_F(KitCoreTest, HeapAllocatesInTheGameAndCanRefuse)
	{
		void* block = RE::malloc(64);
		ASSERT_NE(block, nullptr);
		EXPECT_EQ(game().HeapLiveBlocks(), 1U);
		RE::free(block);
		// Freeing null must do nothing: the live count stays at 0 and the heap records no error at
		// the end.
		RE::free(nullptr);
		EXPECT_EQ(game().HeapLiveBlocks(), 0U);
		// A refused allocation comes back as null and is not counted as a heap error, so callers
		// of RE::malloc have to test the result.
		game().SetHeapRefuses(true);
		EXPECT_EQ(RE::malloc(64), nullptr);
		game().SetHeapRefuses(false);
		EXPECT_EQ(game().HeapErrors(), 0U);
	}

	TEST_F(KitCoreTest, TheKitReachesTheRunningColumnOfEitherRuntime)
	{
		// Both runtimes are booted in one process, one after the other. A module base, version or
		// address kept from the first pass would fail the comparisons of the second.
		for (const auto& version : support::kRuntimes) {
			auto& g = BootForKit(version);
			EXPECT_EQ(REL::Module::get().base(), g.ModuleBase());
			EXPECT_EQ(REL::Module::get().version(), sim::FileVersion(version));
			EXPECT_EQ(RE::Offset::kWorldToCameraMatrix.Address(REL::Module::get().version()),
				reinterpret_cast<std::uintptr_t>(&sim::WorldToCameraMatrix()[0][0]));
			EXPECT_EQ(RE::PlayerCharacter::GetSingleton(), sim::Player());
			EXPECT_EQ(RE::PlayerCharacter::GetSingleton()->GetFormID(), 0x14U);
		}
	}
}
