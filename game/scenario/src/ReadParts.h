#pragma once
// The parts of the scenario reader, and what each part tells the later ones: the names the
// world declares, so that every reference can be checked where it is written.

#include <map>
#include <set>
#include <string>

#include "Reader.h"

namespace scenario::detail
{
	struct Names
	{
		std::set<std::string> races, armor, weapons, ammo, magicEffects, spells, perks, impacts, sounds;
		std::set<std::string> actors;  // with kPlayer
		std::map<std::string, std::set<std::string>> nodes;  // actor id -> its skeleton's node names
		std::set<std::string> humanoids;                     // actors with the humanoid skeleton
		std::map<std::string, std::string> editorIDs;  // editor ID in lower case -> where it was declared
		std::map<std::string, std::string> keywords;   // keyword in lower case -> where first used
	};

	[[nodiscard]] std::string Lower(std::string text);
	// Keywords are forms the world makes as they are named.
	void NoteKeywords(Names& names, const std::string& path, const std::vector<std::string>& keywords);

	// `value` must name one of `known`; `what` is "race", "armour" ... and `section` the key
	// of the scenario where they are declared.
	bool CheckReference(Reader& reader, const std::string& path, const std::string& value,
		const std::set<std::string>& known, std::string_view what, std::string_view section);

	// The game keeps one form per editor ID, letter case ignored.
	void DeclareEditorID(Reader& reader, Names& names, const std::string& path, const std::string& editorID);

	void ReadForms(Reader& reader, const Json& root, Scenario& scenario, Names& names);
	void ReadActors(Reader& reader, const Json& root, Scenario& scenario, Names& names);
	void ReadShots(Reader& reader, const Json& root, Scenario& scenario, const Names& names);
	// The perks' conditions name actors, so they are read once the actors are known.
	void ReadPerks(Reader& reader, const Json& root, Scenario& scenario, Names& names);
}
