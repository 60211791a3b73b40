// The game's core services on their own: the string pool, the heap, handles and the clock.
#include "GameTest.h"
#include "RE/GameFunctions.h"

namespace
{
	using namespace gametest;

	TEST(StringPoolTest, TextsEqualIgnoringCaseShareOnePooledTextAndAreCounted)
	{
		auto& game = Boot(kAE);
		const auto before = game.PooledStrings();
		const char* a = game.Intern("IronArrow");
		const char* b = game.Intern("IRONARROW");
		const char* c = game.Intern("ironarrow");
		EXPECT_EQ(a, b);
		EXPECT_EQ(a, c);
		EXPECT_STREQ(a, "IronArrow") << "the first spelling is kept";
		EXPECT_NE(game.Intern("IronArrows"), a);
		EXPECT_EQ(game.StringRefs(a), 3U);
		EXPECT_EQ(game.PooledStrings(), before + 2);

		game.ReleaseString(b);
		game.ReleaseString(c);
		EXPECT_EQ(game.StringRefs(a), 1U);
		game.ReleaseString(a);
		EXPECT_EQ(game.StringRefs(a), 0U) << "the last release frees the text";
		EXPECT_EQ(game.PooledStrings(), before + 1);
		EXPECT_EQ(game.StringPoolErrors(), 0U);
		game.ReleaseString(a);
		EXPECT_EQ(game.StringPoolErrors(), 1U) << "a release too many is counted";

		EXPECT_EQ(game.Intern(""), nullptr) << "the empty text is null";
	}

	TEST(StringPoolTest, GameObjectsHoldTheirNames)
	{
		auto& game = Boot(kSE);
		auto* keyword = sim::MakeKeyword("ActorTypeNPC");
		EXPECT_STREQ(keyword->GetFormEditorID(), "ActorTypeNPC");
		EXPECT_EQ(game.StringRefs(keyword->formEditorID.pooled()), 2U) << "the form and the editor-ID table";
		auto* root = sim::BuildHumanoid({});
		const char* head = sim::FindNode(root, sim::Bone::kHead)->name.pooled();
		EXPECT_EQ(game.StringRefs(head), 1U);
	}

	TEST(HeapTest, CountsBlocksAndCanRefuse)
	{
		auto& game = Boot(kAE);
		using Allocate = RE::GameFunction::MemoryAllocate;
		using Deallocate = RE::GameFunction::MemoryDeallocate;
		const auto allocate = reinterpret_cast<Allocate>(game.AddressOf(RE::Offset::kMemoryAllocate));
		const auto deallocate = reinterpret_cast<Deallocate>(game.AddressOf(RE::Offset::kMemoryDeallocate));
		void* block = allocate(48);
		ASSERT_NE(block, nullptr);
		EXPECT_EQ(game.HeapLiveBlocks(), 1U);
		game.SetHeapRefuses(true);
		EXPECT_EQ(allocate(16), nullptr);
		game.SetHeapRefuses(false);
		deallocate(block);
		EXPECT_EQ(game.HeapLiveBlocks(), 0U);
		int local = 0;
		deallocate(&local);
		EXPECT_EQ(game.HeapErrors(), 1U) << "a block the heap never gave out is not freed";
	}

	TEST(ClockTest, MovesOnlyWhenTold)
	{
		auto& game = Boot(kAE);
		const auto start = game.Clock();
		EXPECT_EQ(game.Clock(), start);
		game.AdvanceClock(game.ClockFrequency() / 10);
		EXPECT_EQ(game.Clock(), start + 1'000'000);
		EXPECT_EQ(game.ClockFrequency(), 10'000'000);
	}
}
