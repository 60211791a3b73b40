// The feedback tests' world.

#include "FeedbackWorld.h"

#include <cstdlib>

#include "REL/Relocation.h"

namespace feedback
{
	Settings::LocationRule Rule(std::string_view regexp)
	{
		Settings::LocationRule rule;
		rule.name = "Location1";
		rule.hasRegexp = !regexp.empty();
		rule.Regexp = Settings::Pattern::Compile(regexp);
		return rule;
	}

	void World::SetUp()
	{
		// The kit reads the address data relative to the working directory, as the game's.
		_dir = std::make_unique<support::TempDir>();
		_cwd = std::make_unique<support::ScopedCurrentPath>(_dir->path());

		const auto options = Options();
		_game = &sim::Game::Boot(options);
		_game->WriteAddressData(_dir->path());
		REL::Module::reset();
		REL::IDDatabase::reset();

		Settings::Reset();
		Hooks::ResetPendingHits();
		Tarsivel::PrepareFloatingText(options.version);
	}

	void World::TearDown()
	{
		Tarsivel::WorldToCameraMatrix = nullptr;
		Tarsivel::LineOfSightCondition = nullptr;
		Settings::Reset();
		Hooks::ResetPendingHits();
		_cwd.reset();
		_dir.reset();
	}

	RE::Actor* World::PlaceNpc(RE::NiPoint3 position, const std::string& name)
	{
		auto* base = sim::MakeNpc({ .editorID = name + "Base", .name = name });
		return sim::PlaceActor({ .base = base, .name = name, .position = position, .skeleton = true });
	}

	RE::PlayerCharacter* World::ThePlayer(RE::NiPoint3 position)
	{
		return sim::SetUpPlayer({ .name = "Prisoner", .position = position, .skeleton = true });
	}

	RE::Projectile* World::Strike(const sim::Shot& shot) { return _game->StrikeWith(shot).projectile; }

	std::vector<sim::Value> OnlyInvokeArgs()
	{
		const auto invokes = sim::Invocations();
		EXPECT_EQ(invokes.size(), 1u);
		return invokes.size() == 1 ? invokes.front().args : std::vector<sim::Value>{};
	}

	std::vector<std::string> InvokedTexts()
	{
		std::vector<std::string> texts;
		const auto args = OnlyInvokeArgs();
		if (!args.empty())
			for (const auto& v : args[0].items)
				texts.push_back(v.string);
		return texts;
	}

	std::vector<double> InvokedNumbers(std::size_t arg)
	{
		std::vector<double> numbers;
		const auto args = OnlyInvokeArgs();
		if (args.size() > arg)
			for (const auto& v : args[arg].items)
				numbers.push_back(v.number);
		return numbers;
	}

	std::vector<std::string> HudTexts()
	{
		std::vector<std::string> texts;
		for (const auto& n : sim::Notifications())
			texts.push_back(n.text);
		return texts;
	}

	std::vector<int> ReplayDraws(unsigned seed, std::size_t count)
	{
		std::srand(seed);
		std::vector<int> draws(count);
		for (auto& d : draws)
			d = std::rand() % 100;
		std::srand(seed);
		return draws;
	}
}
