// Sounds: the game plays a sound descriptor named by its editor ID, and records the names it
// cannot play.
#include "sim/Feedback.h"

#include "EditorIDs.h"
#include "GameFunctions.h"
#include "State.h"

namespace sim
{
	namespace abi
	{
		void GAME_ABI PlaySound(const char* editorID)
		{
			auto& s = BootedState();
			const std::string id = editorID ? editorID : "";
			auto* form = FindByEditorID(s, id);
			std::lock_guard lock{ s.recordMutex };
			if (!form || form->GetFormType() != RE::FormType::SoundRecord)
				s.unplayable.push_back(id);
			else
				s.sounds.push_back(id);
		}
	}
}
