// Trampoline space: where blocks come from, how they fill up, and the fatal reports.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>


#include "REL/Relocation.h"
#include "SKSE/API.h"
#include "SKSE/Trampoline.h"
#include "host/Services.h"
#include "support/Assertions.h"
#include "support/FakeModule.h"
#include "support/LogCapture.h"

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
			SKSE::ResetHost();
			module = std::make_unique<support::FakeModule>("TrampolineTest.exe", kVersion);
		}
		void TearDown() override
		{
			_log.reset();
			module.reset();
			REL::Module::reset();
			SKSE::ResetHost();
		}

		// The real loader's services, with a branch pool of `poolSize` bytes or none.
		void UseHost(bool offerPool, std::size_t poolSize)
		{
			host::InitServices({ kVersion, false, false, offerPool, poolSize, module->base(), module->size() });
			SKSE::Init(host::GetLoadInterface());
		}

		// A module of 4 GB less a page, with a branch pool too small for any block, or none.
		void UseHugeModule(bool offerPool)
		{
			module.reset();
			REL::Module::reset();
			module = std::make_unique<support::FakeModule>("HugeModule.exe", kVersion, 0xFFFF'F000);
			UseHost(offerPool, 16);
		}

		// From now on the log's lines are kept for LogLines.
		void CaptureLog() { _log.emplace(16); }
		[[nodiscard]] std::vector<std::string> LogLines() { return _log->Lines(); }

		std::unique_ptr<support::FakeModule> module;

	private:
		std::optional<support::LogCapture> _log;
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

	// The pool is shared by every plug-in, so one without room is ordinary: the block is then
	// reserved beside the module, as when no pool is offered, and an info line says so.
	struct PoolCase
	{
		const char* name;
		std::size_t poolSize;
		std::size_t before;  // taken from the pool first
		std::size_t size;
	};

	TEST_F(TrampolineTest, ABranchPoolWithoutRoomFallsBackToSpaceBesideTheModule)
	{
		const PoolCase cases[] = {
			{ "pool used up", 128, 100, 100 },
			{ "pool exactly used up", 128, 128, 64 },
			{ "pool too small for the block", 64, 0, 256 },
			{ "pool of no bytes", 0, 0, 64 },
		};
		const std::string info = "[info] trampoline: the host's branch pool has no room for ";
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			TearDown();
			SetUp();
			CaptureLog();
			UseHost(true, c.poolSize);
			std::uintptr_t pool = 0;
			if (c.before) {
				SKSE::AllocTrampoline(c.before);
				pool = SKSE::GetTrampoline().base();
				ASSERT_TRUE(LogLines().empty()) << LogLines().front();
			}
			SKSE::AllocTrampoline(c.size);
			const auto& trampoline = SKSE::GetTrampoline();
			EXPECT_EQ(trampoline.capacity(), c.size);
			EXPECT_EQ(trampoline.free_size(), c.size);
			EXPECT_TRUE(WithinReach(*module, trampoline.base(), c.size));
			EXPECT_EQ(support::PageProtection(trampoline.base()), "rwxp");
			if (pool) {
				EXPECT_TRUE(trampoline.base() + c.size <= pool || trampoline.base() >= pool + c.poolSize)
					<< "the block overlaps the pool";
			}
			// The block is usable: a slot can be taken from it.
			EXPECT_NE(SKSE::GetTrampoline().allocate(14), nullptr);
			const auto lines = LogLines();
			ASSERT_EQ(lines.size(), 1u);
			EXPECT_EQ(lines[0], info + std::to_string(c.size) + " bytes; reserving them beside the game module");
		}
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
			// A module of almost 4 GB leaves no address within 2 GB of all of it.
			{ "no room within reach, no pool", "SKSE/Trampoline.cpp", "failed to create trampoline",
				[](TrampolineTest& t) { t.UseHugeModule(false); SKSE::AllocTrampoline(8192); } },
			{ "no room within reach, pool full", "SKSE/Trampoline.cpp", "failed to create trampoline",
				[](TrampolineTest& t) { t.UseHugeModule(true); SKSE::AllocTrampoline(8192); } },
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
