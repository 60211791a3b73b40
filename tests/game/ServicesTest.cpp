// The game's core services on their own: the string pool, the heap, handles and the clock.
#include "GameTest.h"
#include "RE/GameFunctions.h"

namespace
{
	using namespace gametest;

	TEST(StringPoolTest, TextsEqualIgnoringCaseShareOnePooledTextAndAreCounted)
	{
		auto& game = Boot(kAE);
		// Counts are compared with this starting value because booting may already have pooled
		// texts.
		const auto before = game.PooledStrings();
		const char* a = game.Intern("IronArrow");
		const char* b = game.Intern("IRONARROW");
		const char* c = game.Intern("ironarrow");
		EXPECT_EQ(a, b);
		EXPECT_EQ(a, c);
		EXPECT_STREQ(a, "IronArrow") << "the first spelling is kept";
		EXPECT_NE(game.Intern("IronArrows"), a);
		EXPECT_EQ(game.StringRefs(a), 3U);
		// Four calls add two texts: "IronArrow", held three times, and "IronArrows", held once.
		EXPECT_EQ(game.PooledStrings(), before + 2);

		// b and c are the same pointer as a, so each release takes one from the shared count, 3 to
		// 1.
		game.ReleaseString(b);
		game.ReleaseString(c);
		EXPECT_EQ(game.StringRefs(a), 1U);
		game.ReleaseString(a);
		EXPECT_EQ(game.StringRefs(a), 0U) << "the last release frees the text";
		// "IronArrows" was never released and accounts for the one text left.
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
		// Picks the ID for the booted version, resolves it to an address and casts that to a
		// function pointer. The second argument only carries the type; its value is not used.
		const auto function = [&]<class Fn>(REL::RuntimeSelector ids, Fn) {
			return reinterpret_cast<Fn>(game.AddressOf(ids.Id(game.Version())));
		};
		const auto singleton = function(RE::Offset::kMemoryManagerGetSingleton, RE::GameFunction::MemoryManagerGetSingleton{});
		const auto allocate = function(RE::Offset::kMemoryManagerAllocate, RE::GameFunction::MemoryManagerAllocate{});
		const auto deallocate = function(RE::Offset::kMemoryManagerDeallocate, RE::GameFunction::MemoryManagerDeallocate{});
		auto* heap = singleton();
		ASSERT_NE(heap, nullptr);
		void* block = allocate(heap, 48, 0, false);
		ASSERT_NE(block, nullptr);
		// The third argument is the alignment and the last one asks for it. 40 bytes is less than
		// the boundary of 64, so the address check cannot pass through the size alone.
		void* aligned = allocate(heap, 40, 64, true);
		ASSERT_NE(aligned, nullptr);
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0U);
		EXPECT_EQ(game.HeapLiveBlocks(), 2U);
		game.SetHeapRefuses(true);
		EXPECT_EQ(allocate(heap, 16, 0, false), nullptr);
		game.SetHeapRefuses(false);
		// Each block goes back with the same aligned flag it was allocated with: false for the
		// first, true for the second.
		deallocate(heap, block, false);
		deallocate(heap, aligned, true);
		EXPECT_EQ(game.HeapLiveBlocks(), 0U);
		EXPECT_EQ(game.HeapErrors(), 0U);

		// A stack variable serves twice as a foreign address: first as a block to free, then as a
		// manager to allocate from. Each use adds one heap error.
		int local = 0;
		deallocate(heap, &local, false);
		EXPECT_EQ(game.HeapErrors(), 1U) << "a block the heap never gave out is not freed";
		EXPECT_EQ(allocate(reinterpret_cast<RE::MemoryManager*>(&local), 16, 0, false), nullptr);
		EXPECT_EQ(game.HeapErrors(), 2U) << "only the game's own manager allocates";
	}

	TEST(ClockTest, MovesOnlyWhenTold)
	{
		auto& game = Boot(kAE);
		const auto start = game.Clock();
		EXPECT_EQ(game.Clock(), start);
		// A tenth of the frequency is 10,000,000 / 10 = 1,000,000 ticks, or 0.1 seconds. Tests can
		// thus reach a deadline exactly, without waiting.
		game.AdvanceClock(game.ClockFrequency() / 10);
		EXPECT_EQ(game.Clock(), start + 1'000'000);
		EXPECT_EQ(game.ClockFrequency(), 10'000'000);
	}
}
