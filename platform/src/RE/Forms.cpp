// Forms: the game's editor-ID table and its lock, and its evaluation of condition lists.
#include "RE/Forms.h"

#include "RE/B/BSReadWriteLock.h"
#include "RE/T/TESCondition.h"

#include "Game.h"

namespace RE
{
	const BSTHashMap<BSFixedString, TESForm*>* TESForm::GetAllFormsByEditorID()
	{
		return detail::GameGlobal<BSTHashMap<BSFixedString, TESForm*>, Offset::kAllFormsByEditorID>();
	}

	BSReadWriteLock* TESForm::GetAllFormsByEditorIDLock()
	{
		return detail::GameObject<BSReadWriteLock, Offset::kAllFormsByEditorIDLock>();
	}

	bool TESCondition::IsTrue(TESObjectREFR* subject, TESObjectREFR* target) const
	{
		return detail::GameFunction<GameFunction::ConditionIsTrue, Offset::kConditionIsTrue>()(this, subject, target);
	}
}
