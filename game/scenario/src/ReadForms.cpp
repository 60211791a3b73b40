// Reading the forms a scenario declares: races, armour, weapons, ammunition, magic effects,
// spells, perks, impacts and sounds. Each is keyed by its editor ID.
#include "ReadParts.h"

#include <algorithm>
#include <cctype>

namespace scenario::detail
{
	// The lambda takes unsigned char because std::tolower is undefined for negative values other
	// than EOF, which a plain char outside ASCII can have.
	std::string Lower(std::string text)
	{
		std::transform(text.begin(), text.end(), text.begin(),
			[](unsigned char c) { return static_cast<char>(std::tolower(c)); });
		return text;
	}

	// try_emplace keeps the path of the first use, so a later clash is reported there. "Fire" and
	// "fire" share one entry.
	void NoteKeywords(Names& names, const std::string& path, const std::vector<std::string>& keywords)
	{
		for (std::size_t i = 0; i < keywords.size(); ++i)
			names.keywords.try_emplace(Lower(keywords[i]), Element(Member(path, "keywords"), i));
	}

	namespace
	{
		// Each member of the section `key` of the root, as (editor ID, value, path).
		template <class F>
		void ForEachForm(Reader& reader, const Json& root, std::string_view key, Names& names, F&& read)
		{
			// A missing section is no mistake: it just declares no forms.
			if (!reader.Has(root, key))
				return;
			const std::string section{ key };
			const auto& forms = root.at(key);
			if (!forms.is_object()) {
				reader.Error(section, "expected an object { \"EditorID\": { ... }, ... }");
				return;
			}
			for (const auto& [editorID, value] : forms.items()) {
				const auto path = Member(section, editorID);
				if (editorID.empty()) {
					reader.Error(path, "an editor ID cannot be empty");
					continue;
				}
				// A repeated ID is reported but the form is still read, so mistakes inside it come
				// out in the same run.
				DeclareEditorID(reader, names, path, editorID);
				read(editorID, value, path);
			}
		}

		// A list of editor IDs ("impacts", "sounds").
		void ReadEditorIDList(Reader& reader, const Json& root, std::string_view key, std::vector<std::string>& out,
			std::set<std::string>& known, Names& names)
		{
			// Unlike the other sections, these are plain arrays of strings, so there is no body to
			// read. Their IDs go into the same editorIDs map, so an impact cannot take the ID of a
			// race or a sound.
			if (!reader.Get(root, "", key, out))
				return;
			for (std::size_t i = 0; i < out.size(); ++i) {
				const auto path = Element(std::string(key), i);
				DeclareEditorID(reader, names, path, out[i]);
				known.insert(out[i]);
			}
		}

		// kSkills and kSkillValues are matched by index: the position Choice finds in the first
		// picks the value from the second.
		constexpr std::string_view kSkills[] = { "Archery", "OneHanded", "TwoHanded" };
		constexpr RE::ActorValue kSkillValues[] = { RE::ActorValue::kArchery, RE::ActorValue::kOneHanded,
			RE::ActorValue::kTwoHanded };

		constexpr std::string_view kMagicTypes[] = { "spell", "enchantment", "potion", "poison",
			"scroll", "ingredient" };
		// One entry for each word of kMagicTypes, in the same order. "potion" and "poison" both
		// become AlchemyItem, so the difference between them is not kept in the item's type.
		constexpr RE::FormType kMagicFormTypes[] = { RE::FormType::Spell, RE::FormType::Enchantment,
			RE::FormType::AlchemyItem, RE::FormType::AlchemyItem, RE::FormType::Scroll, RE::FormType::Ingredient };
	}

	// The comparison is exact, letter case included, although DeclareEditorID ignores case: with
	// "IronHelm" declared, a reference to "ironhelm" is reported. The result lets a caller add
	// checks that make sense only for a known name.
	bool CheckReference(Reader& reader, const std::string& path, const std::string& value,
		const std::set<std::string>& known, std::string_view what, std::string_view section)
	{
		if (known.contains(value))
			return true;
		// The set is ordered, so the declared names are listed in the same order on each run.
		const std::vector<std::string> names(known.begin(), known.end());
		reader.Error(path, "no " + std::string(what) + " \"" + value + "\" is declared in \"" + std::string(section) +
		                       "\" (declared: " + JoinNames(names) + ")");
		return false;
	}

	// One map serves all kinds of form, so an armour "Guard" clashes with an actor whose editor ID
	// is "guard". On a clash try_emplace leaves the map alone and returns the first entry, whose
	// path goes into the message.
	void DeclareEditorID(Reader& reader, Names& names, const std::string& path, const std::string& editorID)
	{
		const auto [at, inserted] = names.editorIDs.try_emplace(Lower(editorID), path);
		if (!inserted)
			reader.Error(path, "the editor ID \"" + editorID + "\" is already declared at " + at->second +
			                       " (the game keeps one form per editor ID, letter case ignored)");
	}

	// Reads the sections that need no actors. "magicEffects" has to come before "spells", whose
	// effects are checked against the names it collects. In each section the ID is added to its
	// set even if the body is refused, so references to a faulty form do not cause further errors.
	void ReadForms(Reader& reader, const Json& root, Scenario& scenario, Names& names)
	{
		ForEachForm(reader, root, "races", names, [&](const std::string& id, const Json& value, const std::string& path) {
			// The second `id` is the display name, which stands unless the input gives a "name".
			// The other forms here begin the same way.
			Race race{ id, id, {} };
			if (reader.Object(value, path, { "name", "keywords" })) {
				reader.Get(value, path, "name", race.name);
				reader.Get(value, path, "keywords", race.keywords);
			}
			NoteKeywords(names, path, race.keywords);
			names.races.insert(id);
			scenario.races.push_back(std::move(race));
		});

		ForEachForm(reader, root, "armor", names, [&](const std::string& id, const Json& value, const std::string& path) {
			Item item{ id, id, {} };
			if (reader.Object(value, path, { "name", "keywords" })) {
				reader.Get(value, path, "name", item.name);
				reader.Get(value, path, "keywords", item.keywords);
			}
			NoteKeywords(names, path, item.keywords);
			names.armor.insert(id);
			scenario.armor.push_back(std::move(item));
		});

		ForEachForm(reader, root, "weapons", names, [&](const std::string& id, const Json& value, const std::string& path) {
			// A weapon that says nothing else has damage 10 and the archery skill.
			Weapon weapon{ id, id, {}, 10, RE::ActorValue::kArchery };
			if (reader.Object(value, path, { "name", "keywords", "damage", "skill" })) {
				reader.Get(value, path, "name", weapon.name);
				reader.Get(value, path, "keywords", weapon.keywords);
				// Read into 32 bits first so that the range can be checked before narrowing. 65535
				// is accepted; 65536 is reported, where a bare cast to 16 bits would have made it
				// 0.
				std::uint32_t damage = weapon.damage;
				if (reader.Get(value, path, "damage", damage)) {
					if (damage > 65535)
						reader.Error(Member(path, "damage"), "the game keeps a weapon's damage below 65536");
					else
						weapon.damage = static_cast<std::uint16_t>(damage);
				}
				std::size_t skill = 0;
				if (reader.Choice(value, path, "skill", kSkills, skill))
					weapon.skill = kSkillValues[skill];
			}
			NoteKeywords(names, path, weapon.keywords);
			names.weapons.insert(id);
			scenario.weapons.push_back(std::move(weapon));
		});

		ForEachForm(reader, root, "ammo", names, [&](const std::string& id, const Json& value, const std::string& path) {
			Ammo ammo{ id, id, {}, false };
			if (reader.Object(value, path, { "name", "keywords", "bolt" })) {
				reader.Get(value, path, "name", ammo.name);
				reader.Get(value, path, "keywords", ammo.keywords);
				reader.Get(value, path, "bolt", ammo.bolt);
			}
			NoteKeywords(names, path, ammo.keywords);
			names.ammo.insert(id);
			scenario.ammo.push_back(std::move(ammo));
		});

		ForEachForm(reader, root, "magicEffects", names,
			[&](const std::string& id, const Json& value, const std::string& path) {
				MagicEffect effect{ id, id, {}, false, false };
				if (reader.Object(value, path, { "name", "keywords", "archetype", "powerAffectsMagnitude" })) {
					reader.Get(value, path, "name", effect.name);
					reader.Get(value, path, "keywords", effect.keywords);
					std::size_t archetype = 0;
					// Index 1 is "peakValueModifier". Without the key the flag stays false, which
					// is the plain value modifier.
					if (reader.Choice(value, path, "archetype", { "valueModifier", "peakValueModifier" }, archetype))
						effect.peakValueModifier = archetype == 1;
					reader.Get(value, path, "powerAffectsMagnitude", effect.powerAffectsMagnitude);
				}
				NoteKeywords(names, path, effect.keywords);
				names.magicEffects.insert(id);
				scenario.magicEffects.push_back(std::move(effect));
			});

		ForEachForm(reader, root, "spells", names, [&](const std::string& id, const Json& value, const std::string& path) {
			// An entry without a "type" is a spell; the section also holds enchantments, potions,
			// poisons, scrolls and ingredients.
			MagicItem item{ RE::FormType::Spell, id, id, {} };
			if (reader.Object(value, path, { "type", "name", "effects" })) {
				std::size_t type = 0;
				if (reader.Choice(value, path, "type", kMagicTypes, type))
					item.type = kMagicFormTypes[type];
				reader.Get(value, path, "name", item.name);
				if (reader.Has(value, "effects") && reader.Array(value.at("effects"), Member(path, "effects"))) {
					const auto& effects = value.at("effects");
					for (std::size_t i = 0; i < effects.size(); ++i) {
						const auto where = Element(Member(path, "effects"), i);
						SpellEffect effect;
						// Skips only this effect; the remaining ones and the item itself are still
						// read.
						if (!reader.Object(effects[i], where, { "effect", "magnitude", "duration", "area" }))
							continue;
						if (reader.Require(effects[i], where, "effect") && reader.Get(effects[i], where, "effect", effect.effect))
							CheckReference(reader, Member(where, "effect"), effect.effect, names.magicEffects,
								"magic effect", "magicEffects");
						reader.Get(effects[i], where, "magnitude", effect.magnitude);
						reader.Get(effects[i], where, "duration", effect.duration);
						reader.Get(effects[i], where, "area", effect.area);
						item.effects.push_back(std::move(effect));
					}
				}
			}
			names.spells.insert(id);
			scenario.spells.push_back(std::move(item));
		});

		ReadEditorIDList(reader, root, "impacts", scenario.impacts, names.impacts, names);
		ReadEditorIDList(reader, root, "sounds", scenario.sounds, names.sounds, names);
	}

	// Must run after both ReadForms and ReadActors, since conditions are checked against
	// names.races and names.actors. The tables below are matched by index, so a new function needs
	// an entry in kFunctions, kFunctionIds and kParamKeys alike.
	void ReadPerks(Reader& reader, const Json& root, Scenario& scenario, Names& names)
	{
		using Op = RE::CONDITION_ITEM_DATA::OpCode;
		// In the order of the signs in the "is" choice further down: ">=" is index 3 and gives
		// kGreaterThanOrEqualTo.
		constexpr Op kOps[] = { Op::kEqualTo, Op::kNotEqualTo, Op::kGreaterThan, Op::kGreaterThanOrEqualTo,
			Op::kLessThan, Op::kLessThanOrEqualTo };
		constexpr std::string_view kFunctions[] = { "HasKeyword", "GetIsRace", "GetIsID",
			"GetActorValue", "GetDead", "GetLineOfSight" };
		constexpr std::uint16_t kFunctionIds[] = { sim::Condition::kHasKeyword, sim::Condition::kGetIsRace,
			sim::Condition::kGetIsID, sim::Condition::kGetActorValue, sim::Condition::kGetDead,
			sim::Condition::kGetLineOfSight };
		// The key that holds each function's parameter; empty: it takes none.
		constexpr std::string_view kParamKeys[] = { "keyword", "race", "actor", "actorValue", "", "" };

		ForEachForm(reader, root, "perks", names, [&](const std::string& id, const Json& value, const std::string& path) {
			Perk perk{ id, id, {} };
			if (reader.Object(value, path, { "name", "conditions" })) {
				reader.Get(value, path, "name", perk.name);
				if (reader.Has(value, "conditions") && reader.Array(value.at("conditions"), Member(path, "conditions"))) {
					const auto& items = value.at("conditions");
					for (std::size_t i = 0; i < items.size(); ++i) {
						const auto where = Element(Member(path, "conditions"), i);
						if (!reader.Object(items[i], where,
								{ "function", "keyword", "race", "actor", "actorValue", "is", "value", "on", "or" }))
							continue;
						Condition condition;
						std::size_t function = 0;
						// Without a known function there is no telling which parameter belongs to
						// the condition, so the rest of it is not read.
						if (!reader.Require(items[i], where, "function") ||
							!reader.Choice(items[i], where, "function", kFunctions, function))
							continue;
						condition.function = kFunctionIds[function];
						const auto paramKey = kParamKeys[function];
						// Reports parameters of other functions: "actor" beside GetIsRace is an
						// error, and GetDead, whose key is empty, accepts none of the four.
						// paramKey is a string_view, so the comparison is by text and not by
						// pointer.
						for (const auto key : { "keyword", "race", "actor", "actorValue" })
							if (key != paramKey && reader.Has(items[i], key))
								reader.Error(Member(where, key), "not a parameter of " + std::string(kFunctions[function]));
						if (!paramKey.empty() && reader.Require(items[i], where, paramKey)) {
							// An actor value is kept as the decimal text of its enum number, while
							// the other parameters are kept as the name written in the input.
							// Whoever reads condition.param must go by the function to know which
							// it holds.
							if (paramKey == "actorValue") {
								std::size_t skill = 0;
								constexpr std::string_view kValues[] = { "Health", "Archery",
									"OneHanded", "TwoHanded" };
								constexpr RE::ActorValue kValueIds[] = { RE::ActorValue::kHealth, RE::ActorValue::kArchery,
									RE::ActorValue::kOneHanded, RE::ActorValue::kTwoHanded };
								if (reader.Choice(items[i], where, paramKey, kValues, skill))
									condition.param = std::to_string(static_cast<std::int32_t>(kValueIds[skill]));
							} else if (reader.Get(items[i], where, paramKey, condition.param)) {
								// Races and actors must be declared, but a keyword comes into
								// being by being named. It is therefore only noted, under its
								// lower-case form, so that CheckKeywords covers it too.
								const auto at = Member(where, paramKey);
								if (paramKey == "race")
									CheckReference(reader, at, condition.param, names.races, "race", "races");
								else if (paramKey == "actor")
									CheckReference(reader, at, condition.param, names.actors, "actor", "actors");
								else
									names.keywords.try_emplace(Lower(condition.param), at);
							}
						}
						std::size_t op = 0;
						if (reader.Choice(items[i], where, "is", { "==", "!=", ">", ">=", "<", "<=" }, op))
							condition.op = kOps[op];
						reader.Get(items[i], where, "value", condition.value);
						std::size_t on = 0;
						if (reader.Choice(items[i], where, "on", { "subject", "target" }, on))
							condition.onTarget = on == 1;
						reader.Get(items[i], where, "or", condition.orNext);
						perk.conditions.push_back(std::move(condition));
					}
				}
			}
			// Done even when conditions were skipped, so a later reference to this perk finds it.
			names.perks.insert(id);
			scenario.perks.push_back(std::move(perk));
		});
	}
}
