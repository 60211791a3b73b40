// The location rules: every section named Location<digits> becomes one rule,
// ordered by its number (stably, so Location01 stays before Location1).

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "SettingsIni.h"

namespace Settings::detail
{
	namespace
	{
		// The section's number, or none when its whole name is not Location<digits>.
		[[nodiscard]] std::optional<std::int32_t> RuleNumber(std::string_view name)
		{
			// "Location([0-9]+)", case-sensitive, as a whole-text match.
			constexpr std::string_view prefix = "Location";
			// The size test also turns away a bare "Location", so the loop below has at least one
			// character to read.
			if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
				return std::nullopt;
			long long n = 0;
			for (const char c : name.substr(prefix.size())) {
				if (c < '0' || c > '9')
					return std::nullopt;
				// Capping after every digit keeps the next n * 10 far from overflow.
				// Location99999999999 counts as 2147483647, and so does any larger number; such
				// ties keep the order they had before the sort.
				n = std::min<long long>(n * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
			}
			return static_cast<std::int32_t>(n);
		}

		// "M" or "m" is male, any other text female; none keeps `def`.
		[[nodiscard]] std::int32_t ReadSex(std::optional<std::string_view> text, std::int32_t def)
		{
			// A missing key and an empty value are treated alike from here on.
			const auto t = text.value_or("");
			if (t.empty())
				return def;
			// The whole text is compared, not its first letter: "m" gives 0, but "male" gives 1.
			return (t == "M" || t == "m") ? 0 : 1;
		}

		// Turns one section into one LocationRule. Call Build() once; only when it returns true
		// ask applies(), and then Take(). The builder keeps a reference to the source and pointers
		// into the reader, so both must outlive it.
		class RuleBuilder
		{
		public:
			RuleBuilder(const IniSource& source, const char* section) :
				_source(source), _section(section), _entries(source.ini.GetSection(section))
			{
				_rule.name = section;
			}

			// False when the sink is full.
			bool Build()
			{
				// Comes first because the steps below need its results: the multiplier to check
				// and the text of Regexp.
				ReadSingleKeys();
				// ReadReal gives infinity for a number beyond float's range, such as 1e39, while
				// text that is no number leaves the default.
				if (!std::isfinite(_rule.Multiplier)) {
					_source.Warn(ValueError{ ErrorKind::NonFiniteMultiplier,
									 fmt::format("The multiplier {} is beyond the largest float ({}): this location never applies.",
										 Value("Multiplier").value_or(""), std::numeric_limits<float>::max()) },
						_section, "Multiplier");
					// Building goes on regardless, so mistakes in the section's other keys are
					// still reported; BuildRules then leaves the rule out.
					_applies = false;
				}
				// False here means a full sink, not merely a bad pattern: after an error with room
				// left in the sink, the rest of the section is still read.
				if (!CompileInto("Regexp", _regexpText, _rule.Regexp))
					return false;

				_rule.target.Sex = ReadSex(Value("Sex"), _rule.target.Sex);
				_rule.shooter.Sex = ReadSex(Value("ShooterSex"), _rule.shooter.Sex);
				if (!CompileInto("EditorID", Value("EditorID").value_or(""), _rule.target.EditorID))
					return false;
				_rule.target.AmmoType = ReadInt(Value("AmmoType"), _rule.target.AmmoType);
				if (!CompileInto("ShooterEditorID", Value("ShooterEditorID").value_or(""), _rule.shooter.EditorID))
					return false;
				// The shooter has no ammo key of its own and takes the target's value, so this
				// must follow the reading of AmmoType.
				_rule.shooter.AmmoType = _rule.target.AmmoType;

				return WalkEntries();
			}

			// Moves the rule out, so call it once and use the builder no further.
			[[nodiscard]] LocationRule Take() { return std::move(_rule); }
			// False for a rule the game warns about and never applies.
			[[nodiscard]] bool applies() const noexcept { return _applies; }

		private:
			[[nodiscard]] std::optional<std::string_view> Value(const char* key) const
			{
				return FirstValue(_entries, key);
			}
			// An owned copy, so the rule does not depend on the reader's text. A missing key and
			// an empty one both give "".
			[[nodiscard]] std::string Text(const char* key) const { return std::string(Value(key).value_or("")); }

			// Each key's default is the fresh rule's own value, but Difficulty's, which is the
			// rule's Multiplier.
			void ReadSingleKeys()
			{
				auto& r = _rule;
				r.Continue = ReadBool(Value("Continue"), r.Continue);
				r.Multiplier = ReadReal(Value("Multiplier"), r.Multiplier);
				// Must follow the line above: with Multiplier = 2 and no Difficulty key,
				// Difficulty becomes 2. Read earlier, it would take the fresh rule's multiplier.
				r.Difficulty = ReadReal(Value("Difficulty"), r.Multiplier);
				// The text is in percent but the default is already a fraction: "50" gives 0.5,
				// while a missing key keeps the default undivided.
				r.SuccessHPFactor = ReadPercent(Value("SuccessHPFactor"), r.SuccessHPFactor);
				r.SuccessChance = ReadInt(Value("SuccessChance"), r.SuccessChance);
				r.SuccessHPFactorCap = ReadBool(Value("SuccessHPFactorCap"), r.SuccessHPFactorCap);
				r.FloatingColorEnemy = ReadInt(Value("FloatingColorEnemy"), r.FloatingColorEnemy);
				r.FloatingColorSelf = ReadInt(Value("FloatingColorSelf"), r.FloatingColorSelf);
				r.FloatingTextSize = ReadInt(Value("FloatingTextSize"), r.FloatingTextSize);
				r.Deflect = ReadBool(Value("Deflect"), r.Deflect);
				r.ImpactData = Text("ImpactData");
				r.Message = Text("Message");
				r.MessageFloating = Text("MessageFloating");
				r.HitSound = Text("HitSound");
				// Held as plain text because compiling can fail and needs reporting, which Build
				// does next.
				_regexpText = Text("Regexp");
				r.UsePerkCondition = Text("UsePerkCondition");
			}

			// Reports an error at the entry; false when the sink is full.
			bool Fail(ValueError error, std::string_view key, std::size_t occurrence = 0)
			{
				// Report answers true when the sink is full, so the result is turned round to mean
				// "carry on".
				return !_source.Report(std::move(error), _section, key, occurrence);
			}

			bool CompileInto(std::string_view key, std::string_view text, Pattern& into, std::size_t occurrence = 0)
			{
				auto r = TryCreateRegex(text);
				if (r.error)
					return Fail(ValueError{ ErrorKind::InvalidPattern, PatternErrorMessage(*r.error) }, key, occurrence);
				// Reached only by a pattern that compiled; after an error `into` keeps what it
				// held. The step budget and owner below then concern the stored pattern.
				into = std::move(r.pattern);
				// A pattern matched with a step budget names its rule when it runs out.
				if (into.bounded())
					into.SetOwner(fmt::format("[{}] {}, line {}", _section, key, _source.Line(_section, key, occurrence)));
				return true;
			}

			bool AddRace(std::string_view key, std::string_view value, std::vector<Pattern>& into, std::size_t occurrence)
			{
				// An empty value adds no pattern to the list and is no error.
				if (value.empty())
					return true;
				Pattern p;
				if (!CompileInto(key, value, p, occurrence))
					return false;
				into.push_back(std::move(p));
				return true;
			}

			bool AddKeywords(std::string_view key, std::string_view value, std::vector<StringFilterList>& into,
				std::size_t occurrence)
			{
				if (value.empty())
					return true;
				if (auto error = TryAppendFilterList(into, value))
					return Fail(std::move(*error), key, occurrence);
				return true;
			}

			// The entries in the reader's order; list keys compared exactly, with case.
			bool WalkEntries()
			{
				const auto* entries = _entries;
				if (!entries)
					return true;
				// Names and chances are counted apart, so the nth EffectName pairs with the nth
				// EffectChance wherever they stand. EffectName, EffectName, EffectChance sets
				// names 0 and 1 and chance 0.
				std::size_t names = 0;
				std::size_t chances = 0;
				std::string_view previousKey;
				std::size_t occurrence = 0;  // among entries whose keys equal without regard to case
				for (const auto& [entry, rawValue] : *entries) {
					const std::string_view key = entry.pItem;
					const std::string_view value = rawValue ? rawValue : "";
					// Relies on the reader keeping entries of equal name next to each other.
					// RaceInclude, raceinclude, RaceInclude count 0, 1, 2: the middle one matches
					// no list key below, yet it must be counted, because line lookup ignores case
					// too.
					occurrence = !previousKey.empty() && EqualsNoCase(previousKey, key) ? occurrence + 1 : 0;
					previousKey = key;

					bool ok = true;
					if (key == "Effect") {
						if (auto error = TryParseLocationEffect(_rule, value))
							ok = Fail(std::move(*error), key, occurrence);
					} else if (key == "EffectName")
						SetEffectName(_rule, names++, value);
					else if (key == "EffectChance")
						SetEffectChance(_rule, chances++, value);
					else if (key == "KeywordInclude")
						ok = AddKeywords(key, value, _rule.target.KeywordInclude, occurrence);
					else if (key == "KeywordExclude")
						ok = AddKeywords(key, value, _rule.target.KeywordExclude, occurrence);
					else if (key == "ShooterKeywordInclude")
						ok = AddKeywords(key, value, _rule.shooter.KeywordInclude, occurrence);
					else if (key == "ShooterKeywordExclude")
						ok = AddKeywords(key, value, _rule.shooter.KeywordExclude, occurrence);
					else if (key == "RaceInclude")
						ok = AddRace(key, value, _rule.target.RaceInclude, occurrence);
					else if (key == "RaceExclude")
						ok = AddRace(key, value, _rule.target.RaceExclude, occurrence);
					else if (key == "ShooterRaceInclude")
						ok = AddRace(key, value, _rule.shooter.RaceInclude, occurrence);
					else if (key == "ShooterRaceExclude")
						ok = AddRace(key, value, _rule.shooter.RaceExclude, occurrence);
					// `ok` stays true after an error that still fitted in the sink, so one load
					// can report several mistakes in a section.
					if (!ok)
						return false;
				}
				return true;
			}

			const IniSource& _source;
			const char* _section;
			const CSimpleIniA::TKeyVal* _entries;  // the section's, looked up once
			LocationRule _rule;
			std::string _regexpText;
			bool _applies{ true };
		};
	}

	void BuildRules(const IniSource& source)
	{
		// Holds pointers to names owned by the reader, not copies; `order` below borrows the same
		// pointers.
		CSimpleIniA::TNamesDepend sections;
		source.ini.GetAllSections(sections);  // by name, without regard to case

		struct Numbered
		{
			const char* name;
			std::optional<std::int32_t> number;
		};
		std::vector<Numbered> order;
		for (const auto& s : sections)
			order.push_back({ s.pItem, RuleNumber(s.pItem) });
		// Sorting by number puts Location2 before Location10, which order by name would not.
		// Sections without a number sort as 0, which does not matter since the loop below skips
		// them.
		std::stable_sort(order.begin(), order.end(),
			[](const Numbered& a, const Numbered& b) { return a.number.value_or(0) < b.number.value_or(0); });

		for (const auto& [name, number] : order) {
			if (!number)
				continue;
			RuleBuilder builder(source, name);
			// A full sink ends the whole load of rules: this section's rule is dropped, and those
			// already appended stay.
			if (!builder.Build())
				return;
			if (builder.applies())
				LocationRules.push_back(builder.Take());
		}
	}
}
