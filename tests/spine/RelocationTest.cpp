// The game module and the address data, against images and files the test fabricates.
#include <gtest/gtest.h>

#include "REL/Relocation.h"
#include "SKSE/API.h"
#include "support/Assertions.h"
#include "support/FakeModule.h"

namespace
{
	constexpr REL::GameVersion kAE{ 1, 6, 1170, 0 };
	constexpr REL::GameVersion kSE{ 1, 5, 97, 0 };

	void ResetAddresses()
	{
		REL::Module::reset();
		REL::IDDatabase::reset();
	}

	class RelocationTest : public ::testing::Test
	{
	protected:
		void SetUp() override { ResetAddresses(); }
		void TearDown() override { ResetAddresses(); }

		support::TempDir gameDir;
	};

	TEST_F(RelocationTest, TheModuleIsFoundByItsNameWithItsVersionAndSize)
	{
		for (const auto& version : { kAE, kSE }) {
			SCOPED_TRACE(version.Joined('.'));
			ResetAddresses();
			const support::FakeModule module{ "RelocationTest.exe", version, 3 << 20 };
			const auto& found = REL::Module::get();
			EXPECT_EQ(found.base(), module.base());
			EXPECT_EQ(found.size(), module.size());
			EXPECT_EQ(found.version(), version);
			EXPECT_EQ(found.name(), "RelocationTest.exe");
		}
	}

	TEST_F(RelocationTest, EntriesAreFoundByIdAndAddressedFromTheModuleBase)
	{
		const support::FakeModule module{ "RelocationTest.exe", kAE };
		support::WriteFile(support::AddressFilePath(gameDir.path(), kAE),
			support::AddressFileBytes({ { 10, 0x100 }, { 36016, 0x1000 }, { 36991, 0x2000 }, { 99999, 0x7FFF0 } }));
		const support::ScopedCurrentPath cwd{ gameDir.path() };

		const auto& database = REL::IDDatabase::get();
		EXPECT_EQ(database.size(), 4u);
		EXPECT_EQ(database.offset(10), 0x100u);
		EXPECT_EQ(database.offset(99999), 0x7FFF0u);
		EXPECT_TRUE(database.contains(36016));
		EXPECT_FALSE(database.contains(11));
		EXPECT_FALSE(database.contains(100000));
		EXPECT_EQ(REL::ID{ 36991 }.address(), module.base() + 0x2000);
		// A 1.6 runtime takes the newer column's entry and adds the byte offset.
		const REL::RuntimeSelector hitData{ { 36016, 2342 }, { 36991, 2621 } };
		EXPECT_EQ(hitData.Address(kAE), module.base() + 0x2000 + 2621);
		EXPECT_EQ(REL::RelocationID(36016, 36991).id(), 36991u);
	}

	TEST_F(RelocationTest, TheOlderRuntimeReadsItsOwnFileAndColumn)
	{
		const support::FakeModule module{ "RelocationTest.exe", kSE };
		support::WriteFile(support::AddressFilePath(gameDir.path(), kSE), support::AddressFileBytes({ { 36016, 0x1000 } }));
		const support::ScopedCurrentPath cwd{ gameDir.path() };
		const REL::RuntimeSelector hitData{ { 36016, 2342 }, { 36991, 2621 } };
		EXPECT_EQ(hitData.Address(kSE), module.base() + 0x1000 + 2342);
	}

	struct BadFileCase
	{
		const char* name;
		std::optional<std::string> bytes;  // none: no file at all
		std::string message;
	};

	TEST_F(RelocationTest, BadAddressDataIsFatal)
	{
		const std::string path = "Data/SKSE/Plugins/version-1-6-1170-0.bin";
		const auto good = support::AddressFileBytes({ { 1, 0x10 }, { 2, 0x20 }, { 3, 0x30 } });
		const BadFileCase cases[] = {
			{ "missing file", std::nullopt, "Failed to locate an appropriate address library with the path: " + path },
			{ "other magic", support::AddressFileBytes({ { 1, 0x10 } }, 1, std::string_view{ "TSVADDX\0", 8 }),
				"Unsupported address library format: " + path },
			{ "other format version", support::AddressFileBytes({ { 1, 0x10 } }, 2), "Unsupported address library format: " + path },
			{ "shorter than its header", good.substr(0, 12), "Unsupported address library format: " + path },
			{ "fewer entries than counted", good.substr(0, good.size() - 1), "Unsupported address library format: " + path },
			{ "ids out of order", support::AddressFileBytes({ { 2, 0x20 }, { 1, 0x10 } }), "Unsupported address library format: " + path },
			{ "a repeated id", support::AddressFileBytes({ { 1, 0x10 }, { 1, 0x20 } }), "Unsupported address library format: " + path },
		};
		for (const auto& c : cases) {
			SCOPED_TRACE(c.name);
			support::Sandbox sandbox;
			if (c.bytes)
				support::WriteFile(support::AddressFilePath(sandbox.GameDir(), kAE), *c.bytes);
			const auto result = support::RunForked(sandbox, [] {
				const support::FakeModule module{ "RelocationTest.exe", kAE };
				(void)REL::IDDatabase::get();
			});
			EXPECT_TRUE(support::IsFatalReport(result, "REL/IDDatabase.cpp", c.message));
		}
	}

	TEST_F(RelocationTest, AMissingEntryIsFatal)
	{
		support::Sandbox sandbox;
		support::WriteFile(support::AddressFilePath(sandbox.GameDir(), kAE), support::AddressFileBytes({ { 1, 0x10 }, { 3, 0x30 } }));
		const auto result = support::RunForked(sandbox, [] {
			const support::FakeModule module{ "RelocationTest.exe", kAE };
			(void)REL::ID{ 3 }.address();
			(void)REL::ID{ 2 }.address();
		});
		EXPECT_TRUE(support::IsFatalReport(result, "REL/IDDatabase.cpp", "Failed to find the id within the address library: 2"));
	}

	TEST_F(RelocationTest, AMissingModuleIsFatal)
	{
		support::Sandbox sandbox;
		sandbox.environment.emplace_back("SKSE_RUNTIME", "NoSuchGame.exe");
		const auto result = support::RunForked(sandbox, [] { (void)REL::Module::get(); });
		EXPECT_TRUE(support::IsFatalReport(result, "REL/Module.cpp", "Failed to obtain module handle for: NoSuchGame.exe"));
	}

	TEST_F(RelocationTest, WithoutSkseRuntimeTheModuleIsSkyrimSE)
	{
		support::Sandbox sandbox;
		const auto result = support::RunForked(sandbox, [] {
			::unsetenv("SKSE_RUNTIME");
			(void)REL::Module::get();
		});
		EXPECT_TRUE(support::IsFatalReport(result, "REL/Module.cpp", "Failed to obtain module handle for: SkyrimSE.exe"));
	}
}
