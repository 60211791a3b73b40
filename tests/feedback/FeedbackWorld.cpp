// The feedback tests' world.

#include "FeedbackWorld.h"

#include <cstdlib>

namespace feedback
{
	// The name is the same for every rule, so tests with several rules cannot tell them apart by
	// it.
	Settings::LocationRule Rule(std::string_view regexp)
	{
		Settings::LocationRule rule;
		rule.name = "Location1";
		rule.Regexp = Settings::CreateRegex(regexp);
		return rule;
	}

	// Each call makes its own base NPC before placing it, so two actors do not share one even
	// under the same name.
	RE::Actor* World::PlaceNpc(RE::NiPoint3 position, const std::string& name)
	{
		return sim::PlaceHumanoid(sim::MakeNpc(name), position);
	}

	RE::PlayerCharacter* World::ThePlayer(RE::NiPoint3 position)
	{
		sim::ActorSpec desc;
		desc.name = "Prisoner";
		desc.position = position;
		desc.skeleton = true;
		return sim::SetUpPlayer(desc);
	}

	RE::Projectile* World::Strike(const sim::Shot& shot) { return Game().StrikeWith(shot).projectile; }

	// Only the ID, damage and skill are set; the rest keeps the defaults of the spec.
	RE::TESObjectWEAP* MakeBow(const std::string& editorID, std::uint16_t attackDamage)
	{
		sim::WeaponSpec desc;
		desc.editorID = editorID;
		desc.attackDamage = attackDamage;
		desc.skill = RE::ActorValue::kArchery;
		return sim::MakeWeapon(desc);
	}

	RE::TESAmmo* MakeArrow(const std::string& editorID)
	{
		sim::AmmoSpec desc;
		desc.editorID = editorID;
		return sim::MakeAmmo(desc);
	}

	RE::EffectSetting* MakeEffect(const std::string& editorID, RE::EffectSetting::Archetype archetype)
	{
		sim::MagicEffectSpec desc;
		desc.editorID = editorID;
		desc.archetype = archetype;
		return sim::MakeMagicEffect(desc);
	}

	RE::MagicItem* MakeMagic(RE::FormType type, const std::string& editorID, const std::string& name,
		const std::vector<RE::EffectSetting*>& effects)
	{
		sim::MagicItemSpec desc;
		desc.type = type;
		desc.editorID = editorID;
		desc.name = name;
		// Effects keep the order of the list, and each carries nothing but its base effect. An
		// empty list gives an item without effects.
		for (auto* base : effects) {
			sim::EffectSpec effect;
			effect.baseEffect = base;
			desc.effects.push_back(effect);
		}
		return sim::MakeMagicItem(desc);
	}

	RE::BGSPerk* MakePerk(const std::string& editorID, std::uint16_t function, void* param1)
	{
		sim::ConditionSpec condition;
		condition.function = function;
		condition.param1 = param1;
		sim::PerkSpec desc;
		desc.editorID = editorID;
		desc.conditions.push_back(condition);
		return sim::MakePerk(desc);
	}

	std::vector<sim::Value> OnlyInvokeArgs()
	{
		const auto invokes = sim::Invocations();
		// EXPECT and not ASSERT, which cannot be used in a function that returns a value. The test
		// therefore goes on, and the size check below keeps front() off an empty list.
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

	// Argument 1 holds the sizes and 2 the colours. An index past the last argument gives an empty
	// list without failing the test by itself.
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

	// The generator is global, so the code under test must be the next to call rand(). After
	// ReplayDraws(seed, 3), its first rand() % 100 equals draws[0]. Each draw lies between 0 and
	// 99.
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
