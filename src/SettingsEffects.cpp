// Location effects: the one-line Effect value ("50% SomeSpell") and the
// positional EffectName / EffectChance keys.

#include "SettingsEffects.h"

#include "SKSE/Fatal.h"
#include "SettingsIni.h"

namespace Settings
{
	namespace
	{
		// Grows the list on demand, so names and chances can be set in either order. Position 2 on
		// an empty list creates three effects, the unset ones with an empty name and chance 0. The
		// reference lasts only until the list next grows.
		LocationEffect& EffectAt(LocationRule& rule, std::size_t position)
		{
			if (rule.effects.size() < position + 1)
				rule.effects.resize(position + 1);
			return rule.effects[position];
		}
	}

	std::optional<ValueError> TryParseLocationEffect(LocationRule& rule, std::string_view text)
	{
		// A run of blanks and percent signs is one separator, so "50% SomeSpell" gives "50" and
		// "SomeSpell"; a third word makes the value malformed.
		auto pieces = Split(text, "[\\s%]+");
		if (pieces.size() != 2)
			return ValueError{ ErrorKind::EffectFormat, "Invalid effect format" };
		rule.effects.push_back(LocationEffect{ std::move(pieces[1]), ReadLenientInt(pieces[0]), nullptr });
		return std::nullopt;
	}

	void ParseLocationEffect(LocationRule& rule, std::string_view text)
	{
		if (auto error = TryParseLocationEffect(rule, text))
			SKSE::stl::report_and_fail(error->message);
	}

	void SetEffectName(LocationRule& rule, std::size_t position, std::string_view name)
	{
		EffectAt(rule, position).name.assign(name);
	}

	void SetEffectChance(LocationRule& rule, std::size_t position, std::string_view chance)
	{
		EffectAt(rule, position).chance = ReadLenientInt(chance);
	}
}
