// Perk conditions of the location rules, resolved when the game's data is loaded.

#include "PerkConditions.h"

#include "FormEditorIDMap.h"
#include "Notifications.h"
#include "RE/Skyrim.h"
#include "Settings.h"

namespace Tarsivel
{
	void ResolvePerkConditions()
	{
		for (auto& rule : Settings::LocationRules) {
			if (rule.UsePerkCondition.empty())
				continue;
			auto* form = LookupFormByEditorID(rule.UsePerkCondition);
			if (auto* perk = form ? form->As<RE::BGSPerk>() : nullptr)
				rule.perkCondition = &perk->perkConditions;
			else
				PrintMissingPerk(rule.UsePerkCondition.c_str());
		}
	}
}
