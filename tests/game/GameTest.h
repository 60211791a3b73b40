#pragma once
// Shared helpers for the simulated game's tests: booting a game per test (the game alone, without
// the kit), reading its image and its address file.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/Feedback.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"
#include "sim/World.h"
#include "support/Runtimes.h"

namespace gametest
{
	inline constexpr auto kSE = support::kRuntime1597;
	inline constexpr auto kAE = support::kRuntime161170;

	inline sim::Game& Boot(const REL::GameVersion& version, sim::GameOptions options = {})
	{
		options.version = version;
		if (options.moduleName.empty())
			options.moduleName = "SkyrimSE.exe";
		return sim::Game::Boot(options);
	}

	template <class T>
	T Read(std::uintptr_t address)
	{
		T value;
		std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
		return value;
	}

	inline std::vector<std::uint8_t> Bytes(std::uintptr_t address, std::size_t count)
	{
		const auto* p = reinterpret_cast<const std::uint8_t*>(address);
		return { p, p + count };
	}

	inline std::string FileBytes(const std::filesystem::path& path)
	{
		std::ifstream in{ path, std::ios::binary };
		return { std::istreambuf_iterator<char>{ in }, {} };
	}

	// A folder of its own for this test program.
	inline std::filesystem::path TempDir(const std::string& name)
	{
		auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
		                                                     std::to_string(reinterpret_cast<std::uintptr_t>(&TempDir) & 0xFFFFFF));
		std::filesystem::create_directories(dir);
		return dir;
	}

	// A shooter and a humanoid target 500 units ahead, and an arrow at the target's chest.
	struct Scene
	{
		RE::Actor* shooter{ nullptr };
		RE::Actor* target{ nullptr };
		RE::BGSImpactData* gameImpact{ nullptr };
		sim::Shot shot;
	};

	inline Scene ArrowScene(float damage = 25.0F)
	{
		Scene scene;
		auto* race = sim::MakeRace("NordRace");
		scene.shooter = sim::PlaceHumanoid(sim::MakeNpc("Archer", race), { 0, 0, 0 });
		scene.target = sim::PlaceHumanoid(sim::MakeNpc("Bandit", race), { 0, 500, 0 }, 100.0F);
		scene.gameImpact = sim::MakeImpact("FleshImpact");
		scene.shot = sim::Shot::At(scene.shooter, scene.target, { 0, 500, 90 });
		scene.shot.damage = damage;
		scene.shot.gameImpact = scene.gameImpact;
		return scene;
	}
}
