// Forms: the game's editor-ID table and its evaluation of condition lists.
#include "RE/Forms.h"

#include "Game.h"

namespace RE
{
	const BSTHashMap<BSFixedString, TESForm*>* TESForm::GetAllFormsByEditorID()
	{
		return detail::GameGlobal<BSTHashMap<BSFixedString, TESForm*>, Offset::kAllFormsByEditorID>();
	}

	bool TESCondition::IsTrue(TESObjectREFR* subject, TESObjectREFR* target) const
	{
		return detail::GameFunction<GameFunction::ConditionIsTrue, Offset::kConditionIsTrue>()(this, subject, target);
	}
}
