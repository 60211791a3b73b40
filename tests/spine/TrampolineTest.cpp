// Trampoline space: where blocks come from, how they fill up, and the fatal reports.
#include <gtest/gtest.h>

#include <functional>

#include "REL/Relocation.h"
#include "SKSE/API.h"
#include "SKSE/Trampoline.h"
#include "host/Services.h"
#include "support/Assertions.h"
#include "support/FakeModule.h"

namespace
{
	constexpr REL::GameVersion kVersion{ 1, 6, 1170, 0 };
	constexpr std::uintptr_t kTwoGB = 0x8000'0000;

	// Every byte of [begin, begin + size) reachable by a rel32 from every byte of the module.
	bool WithinReach(const support::FakeModule& module, std::uintptr_t begin, std::size_t size)
	{
		const auto end = begin + size;
		const auto moduleEnd = module.base() + module.size();
		return begin + kTwoGB > moduleEnd && end < module.base() + kTwoGB;
	}

	class TrampolineTest : public ::testing::Test
	{
	public:
		void SetUp() override
		{
			REL::Module::reset();
			SKSE::detail::ResetHost();
			module = std::make_unique<support::FakeModule>("TrampolineTest.exe", kVersion);
		}
		void TearDown() override
		{
			module.reset();
			REL::Module::reset();
			SKSE::detail::ResetHost();
		}

		// The real loader's services, with a branch pool of `poolSize` bytes or none.
		void UseHost(bool offerPool, std::size_t poolSize)
		{
			host::InitServices({ kVersion, false, false, offerPool, poolSize, module->base(), module->size() });
			SKSE::Init(host::GetLoadInterface());
		}

		std::unique_ptr<support::FakeModule> module;
	};

	TEST_F(TrampolineTest, WithoutABranchPoolTheBlockLiesBesideTheModule)
	{
		UseHost(false, 0);
		SKSE::AllocTrampoline(256);
		const auto& trampoline = SKSE::GetTrampoline();
		EXPECT_EQ(trampoline.capacity(), 256u);
		EXPECT_EQ(trampoline.free_size(), 256u);
		EXPECT_TRUE(WithinReach(*module, trampoline.base(), 256));
		EXPECT_EQ(support::PageProtection(trampoline.base()), "rwxp");
	}

	TEST_F(TrampolineTest, TheHostsBranchPoolIsUsedWhenOffered)
	{
		UseHost(true, 4096);
		SKSE::AllocTrampoline(100);
		const auto first = SKSE::GetTrampoline().base();
		SKSE::AllocTrampoline(200);
		// Consecutive requests come out of the same pool, one after the other.
		EXPECT_EQ(SKSE::GetTrampoline().base(), first + 100);
		EXPECT_TRUE(WithinReach(*module, first, 300));
	}

	TEST_F(TrampolineTest, AllocationsAreHandedOutFrontToBack)
	{
		UseHost(false, 0);
		SKSE::AllocTrampoline(64);
		auto& trampoline = SKSE::GetTrampoline();
		const auto a = reinterpret_cast<std::uintptr_t>(trampoline.allocate(14));
		const auto b = reinterpret_cast<std::uintptr_t>(trampoline.allocate(50));
		EXPECT_EQ(a, trampoline.base());
		EXPECT_EQ(b, a + 14);
		EXPECT_EQ(trampoline.allocated_size(), 64u);
		EXPECT_EQ(trampoline.free_size(), 0u);
	}

	struct FatalCase
	{
		const char* name;
		const char* file;
		const char* message;
		std::function<void(TrampolineTest&)> body;
	};

	TEST_F(TrampolineTest, FailuresAreFatalReports)
	{
		const FatalCase cases[] = {
			{ "zero size", "SKSE/Trampoline.cpp", "cannot create a trampoline with a zero size",
				[](TrampolineTest& t) { t.UseHost(false, 0); SKSE::AllocTrampoline(0); } },
			{ "branch pool exhausted", "SKSE/Trampoline.cpp", "failed to create trampoline",
				[](TrampolineTest& t) { t.UseHost(true, 128); SKSE::AllocTrampoline(100); SKSE::AllocTrampoline(100); } },
			{ "block full", "SKSE/Trampoline.cpp", "Failed to handle allocation request",
				[](TrampolineTest& t) {
					t.UseHost(false, 0);
					SKSE::AllocTrampoline(20);
					(void)SKSE::GetTrampoline().allocate(14);
					(void)SKSE::GetTrampoline().allocate(7);
				} },
			{ "no slot left for a call", "SKSE/Trampoline.cpp", "Failed to handle allocation request",
				[](TrampolineTest& t) {
					t.UseHost(false, 0);
					SKSE::AllocTrampoline(10);
					SKSE::GetTrampoline().write_call<5>(t.module->base() + 0x1000, 0x1234);
				} },
			{ "allocation before any block", "SKSE/Trampoline.cpp", "Failed to handle allocation request",
				[](TrampolineTest& t) { t.UseHost(false, 0); (void)SKSE::GetTrampoline().allocate(1); } },
			{ "site beyond 2 GB of the slot", "SKSE/Patch.cpp", "displacement is out of range",
				[](TrampolineTest& t) {
					t.UseHost(false, 0);
					SKSE::AllocTrampoline(64);
					const auto slotArea = SKSE::GetTrampoline().base();
					// A page 16 GB away from the trampoline, below or above it.
					const auto hint = slotArea > 0x4'0000'0000 * 2 ? slotArea - 0x4'0000'0000 : slotArea + 0x4'0000'0000;
					const support::Pages far{ 4096, true, true, true, hint & ~std::uintptr_t{ 0xFFF } };
					const auto distance = far.address() > slotArea ? far.address() - slotArea : slotArea - far.address();
					if (distance < 4 * kTwoGB)
						std::_Exit(77);  // the kernel ignored the hint: the case proves nothing
					SKSE::GetTrampoline().write_call<5>(far.address(), 0x1234);
				} },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			const auto result = support::RunForked([&] { c.body(*this); });
			EXPECT_TRUE(support::IsFatalReport(result, c.file, c.message));
		}
	}
}
