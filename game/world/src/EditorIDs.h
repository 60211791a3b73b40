#pragma once
// The editor-ID table the kit reads, as the world fills it.

#include <string_view>

#include "State.h"

namespace sim
{
	void CreateEditorIDTable(State& state);
	void InsertEditorID(State& state, RE::TESForm* form, std::string_view editorID);
	[[nodiscard]] RE::TESForm* FindByEditorID(const State& state, std::string_view editorID);
}
