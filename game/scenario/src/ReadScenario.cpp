// A scenario file as a whole: its syntax, its top-level keys, the parts in the order that
// lets each check its references, and the error list.
#include "scenario/Read.h"

#include "ReadParts.h"
#include "Settings.h"

namespace scenario
{
	namespace
	{
		using detail::Json;
		using detail::Reader;

		// Passed to reader.Object as the keys of the root, so a new top-level section must be
		// added here as well as to the part that reads it.
		constexpr std::string_view kTopKeys[] = { "description", "ini", "seed", "widget", "camera",
			"races", "armor", "weapons", "ammo", "magicEffects", "spells", "perks", "impacts", "sounds", "player", "actors",
			"shots" };

		void ReadSetup(Reader& reader, const Json& root, Scenario& scenario)
		{
			reader.Get(root, "", "description", scenario.description);
			std::string ini;
			if (reader.Get(root, "", "ini", ini)) {
				// The name is taken relative to the scenario's own folder: "a/test.json" with
				// "my.ini" gives "a/my.ini". An absolute path replaces the folder, as operator/
				// does.
				if (ini.empty())
					reader.Error("ini", "an empty file name");
				else
					scenario.ini = scenario.path.parent_path() / ini;
			}
			std::uint32_t seed = 0;
			if (reader.Get(root, "", "seed", seed))
				scenario.seed = seed;
			reader.Get(root, "", "widget", scenario.widget);
			if (reader.Has(root, "camera")) {
				const auto& camera = root.at("camera");
				if (reader.Object(camera, "camera", { "position", "yaw", "pitch", "firstPerson" })) {
					reader.Get(camera, "camera", "position", scenario.camera.position);
					reader.Get(camera, "camera", "yaw", scenario.camera.yaw);
					reader.Get(camera, "camera", "pitch", scenario.camera.pitch);
					reader.Get(camera, "camera", "firstPerson", scenario.camera.firstPerson);
				}
			}
		}

		// The game follows templates to the last one; a loop would never end.
		void CheckTemplates(Reader& reader, const Scenario& scenario)
		{
			// Each actor has at most one template, so one map entry per actor describes the whole
			// chain.
			std::map<std::string, std::string> next;
			for (const auto& actor : scenario.actors)
				if (!actor.faceTemplate.empty())
					next[actor.id] = actor.faceTemplate;
			if (!scenario.player.faceTemplate.empty())
				next[kPlayer] = scenario.player.faceTemplate;
			// Follows the chain from each start until an actor has no template or an id comes up
			// again. With a -> b and b -> a, starting at a adds b, then meets a again and reports.
			// An actor that merely leads into a loop is reported too. The `seen` set is what makes
			// the walk end.
			for (const auto& [start, first] : next) {
				std::set<std::string> seen{ start };
				for (auto at = next.find(start); at != next.end(); at = next.find(at->second)) {
					if (!seen.insert(at->second).second) {
						reader.Error(start == kPlayer ? "player.template" : detail::Member(detail::Member("actors", start), "template"),
							"the templates of \"" + start + "\" lead round in a loop");
						break;
					}
				}
			}
		}

		void CheckKeywords(Reader& reader, const detail::Names& names)
		{
			// Both maps have lower-case keys, so a direct lookup ignores letter case. It runs last
			// because perks and actors add keywords too.
			for (const auto& [keyword, path] : names.keywords)
				if (const auto form = names.editorIDs.find(keyword); form != names.editorIDs.end())
					reader.Error(path, "this keyword's editor ID is already that of " + form->second);
		}
	}

	ReadResult ParseScenario(std::string_view text, const std::filesystem::path& path)
	{
		ReadResult result;
		auto parsed = detail::ParseLinedJson(text, kMaxScenarioDepth);
		// Without a parsed document there is nothing to check, so a syntax error is the only one
		// returned.
		if (const auto* syntax = std::get_if<detail::JsonSyntaxError>(&parsed)) {
			result.errors.push_back(InputError{ syntax->line, syntax->column, syntax->message });
			return result;
		}
		const auto& doc = std::get<detail::LinedJson>(parsed);
		// The reader gets the same error list that is filled directly below, so both kinds of
		// mistake are sorted together.
		Reader reader{ doc, result.errors };
		for (const auto& [where, line] : doc.duplicateKeys)
			result.errors.push_back(InputError{ line, 0, where + ": given twice (a key may appear once in an object)" });

		Scenario scenario;
		scenario.path = path;
		if (!reader.Object(doc.value, "", kTopKeys))
			return result;
		detail::Names names;
		ReadSetup(reader, doc.value, scenario);
		// The order matters: actors refer to forms, perks to races and actors, and the shots are
		// given the names collected by all three.
		detail::ReadForms(reader, doc.value, scenario, names);
		detail::ReadActors(reader, doc.value, scenario, names);
		detail::ReadPerks(reader, doc.value, scenario, names);
		detail::ReadShots(reader, doc.value, scenario, names);
		CheckTemplates(reader, scenario);
		CheckKeywords(reader, names);

		// Stable, so mistakes on one line keep the order in which they were found.
		std::stable_sort(result.errors.begin(), result.errors.end(),
			[](const InputError& a, const InputError& b) { return a.line < b.line; });
		// Added after the sort, since its line number 0 would otherwise put it first.
		if (const auto unlisted = reader.Unlisted(); unlisted > 0)
			result.errors.push_back(InputError{ 0, 0,
				"and " + std::to_string(unlisted) + (unlisted == 1 ? " more mistake" : " more mistakes") + ", not listed" });
		// The scenario is handed over only when there are no errors at all, which is why the parts
		// may leave half-read entries in it.
		if (result.errors.empty())
			result.scenario = std::move(scenario);
		return result;
	}

	ReadResult ReadScenario(const std::filesystem::path& path)
	{
		const auto read = Settings::ReadFileText(path, kMaxScenarioBytes);
		if (!read.problem.empty()) {
			ReadResult result;
			result.errors.push_back(InputError{ 0, 0, read.problem });
			return result;
		}
		return ParseScenario(read.bytes, path);
	}

	// Line and column count from 1 here, and 0 means unknown and is left out: "a.json:12:5: ..."
	// with both, "a.json: ..." with neither.
	void WriteErrors(std::ostream& out, const std::filesystem::path& path, const std::vector<InputError>& errors)
	{
		for (const auto& error : errors) {
			out << path.string();
			if (error.line > 0)
				out << ':' << error.line;
			if (error.column > 0)
				out << ':' << error.column;
			out << ": " << error.message << '\n';
		}
	}
}
