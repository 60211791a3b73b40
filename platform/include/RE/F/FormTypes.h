/*
 * Names some of the one-byte form type numbers; the values have gaps, so a switch over them needs
 * a default case.
 */
#pragma once
// The game's form type numbers.

#include <cstdint>

namespace RE
{
	enum class FormType : std::uint8_t
	{
		None = 0,
		Keyword = 4,
		Race = 14,
		MagicEffect = 18,
		Enchantment = 21,
		Spell = 22,
		Scroll = 23,
		Armor = 26,
		Ingredient = 30,
		Weapon = 41,
		Ammo = 42,
		NPC = 43,
		AlchemyItem = 46,
		Reference = 61,
		ActorCharacter = 62,
		ProjectileMissile = 63,
		ProjectileArrow = 64,
		Perk = 92,
		Impact = 100,
		SoundRecord = 128,  // BGSSoundDescriptorForm
	};
}
