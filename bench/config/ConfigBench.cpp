// The configuration's costs: building the editor-ID map from a table of the
// game's layout and reading from it, beside std::unordered_map<std::uint32_t,
// std::string>; the load of the settings file; and rule patterns beside
// std::regex_match.
//
// Ratios to the baselines are reported as counters ("x_faster", "memory_ratio"),
// the baseline measured in the same run over the same table.

#include <benchmark/benchmark.h>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(TARSIVEL_BENCH_PCRE2)
#	define PCRE2_CODE_UNIT_WIDTH 8
#	include <pcre2.h>
#endif

#include "Areas.h"
#include "FormEditorIDMap.h"
#include "pattern/Backtracker.h"
#include "REL/Relocation.h"
#include "Settings.h"
#include "sim/Game.h"
#include "sim/ScatterTable.h"
#include "sim/World.h"
#include "support/Allocations.h"

namespace
{
	using Clock = std::chrono::steady_clock;
	using Table = RE::BSTHashMap<RE::BSFixedString, RE::TESForm*>;
	using Baseline = std::unordered_map<std::uint32_t, std::string>;

	// Editor IDs shaped like the game's: a category prefix and a body, 4 to 64
	// characters, about 22 on average (so most exceed the standard string's inline buffer).
	std::string EditorIDText(std::mt19937& random, std::size_t index)
	{
		static const char* const prefixes[] = { "", "DLC1", "DLC2", "MQ", "DA", "Armor", "Weap", "Dialogue",
			"Ench", "Loot", "Spell", "Encounter", "Cell", "Quest", "NPC", "Topic", "Info", "Leveled" };
		std::normal_distribution<double> length(22.0, 8.0);
		const auto wanted = static_cast<std::size_t>(std::clamp(length(random), 4.0, 64.0));
		std::string text = prefixes[random() % std::size(prefixes)];
		text += std::to_string(index);
		static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
		while (text.size() < wanted)
			text += alphabet[random() % (sizeof alphabet - 1)];
		return text;
	}

	// The game folder of this run: the kit reads the game's address data from it.
	const std::filesystem::path& GameFolder()
	{
		static const auto folder = [] {
			auto dir = std::filesystem::temp_directory_path() / ("tarsivel-bench-" + std::to_string(std::random_device{}()));
			std::filesystem::create_directories(dir);
			std::filesystem::current_path(dir);
			return dir;
		}();
		return folder;
	}

	void BootGame()
	{
		if (sim::Game::Booted())
			return;
		sim::Game::Boot().WriteAddressData(GameFolder());
		REL::Module::reset();
		REL::IDDatabase::reset();
	}

	// A table of the game's layout (RE::BSTHashMap: chained buckets inside one entry
	// array, the sentinel ending every chain), filled by the simulated game's own
	// placement (sim/ScatterTable.h), here without the game's pool: the keys are texts of
	// one buffer, each after a pool record of its own, and the forms near-sequential IDs
	// spread over a few plug-in indices, as a load order gives them.
	struct BigTable
	{
		Table table{};
		std::vector<Table::Entry> entries;
		Table::Entry sentinel{};
		std::vector<std::uint64_t> pool;  // each text after its 0x18-byte record, terminated
		std::vector<RE::TESForm> forms;

		explicit BigTable(std::size_t count)
		{
			std::mt19937 random(7);
			std::vector<std::size_t> offsets;
			for (std::size_t i = 0; i < count; ++i) {
				const auto text = EditorIDText(random, i);
				const auto words = (sizeof(RE::BSStringPool::Entry) + text.size() + 1 + 7) / 8;
				const auto at = pool.size();
				pool.resize(at + words);
				auto* entry = reinterpret_cast<RE::BSStringPool::Entry*>(pool.data() + at);
				entry->flags = 1;
				entry->length = static_cast<std::uint32_t>(text.size());
				std::memcpy(const_cast<char*>(entry->text()), text.data(), text.size());
				offsets.push_back(at);
			}
			forms.resize(count);
			std::uint32_t capacity = 16;
			while (capacity * 3 < count * 4)
				capacity *= 2;
			entries.resize(capacity);
			sim::ResetTable(table, entries.data(), capacity, &sentinel);
			for (std::size_t i = 0; i < count; ++i) {
				forms[i].formID = (static_cast<std::uint32_t>(i % 5) << 24) | static_cast<std::uint32_t>(0x800 + i / 5);
				const auto* entry = reinterpret_cast<const RE::BSStringPool::Entry*>(pool.data() + offsets[i]);
				// Keys are adopted, never released: the pool is ours, not the game's.
				sim::PlaceEntry(table, RE::BSFixedString::Adopt(entry->text()), &forms[i]);
			}
		}
		~BigTable()
		{
			for (auto& entry : entries)
				(void)entry.key.Release();
		}
		BigTable(const BigTable&) = delete;
		BigTable& operator=(const BigTable&) = delete;
	};

	const Table& GameTable(std::size_t forms)
	{
		static std::map<std::size_t, std::unique_ptr<BigTable>> tables;
		auto& t = tables[forms];
		if (!t)
			t = std::make_unique<BigTable>(forms);
		return t->table;
	}

	Baseline BuildBaseline(const Table& table)
	{
		Baseline map;
		map.reserve(table.size());
		table.ForEach([&](const RE::BSFixedString& id, RE::TESForm* form) {
			if (form)
				map.try_emplace(form->GetFormID(), id.view());
		});
		return map;
	}

	// The middle of a set of ratios: one slow or fast round under a busy machine
	// moves it little.
	double Median(std::vector<double> values)
	{
		std::sort(values.begin(), values.end());
		return values.empty() ? 0.0 : values[values.size() / 2];
	}

	double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

	void BM_UnorderedMapBuild(benchmark::State& state)
	{
		const auto& table = GameTable(static_cast<std::size_t>(state.range(0)));
		double bytes = 0;
		for (auto _ : state) {
			const auto before = support::LiveHeapBytes();
			auto map = BuildBaseline(table);
			bytes = static_cast<double>(support::LiveHeapBytes() - before) / static_cast<double>(map.size());
			benchmark::DoNotOptimize(map);
			state.PauseTiming();
			map = {};
			state.ResumeTiming();
		}
		state.counters["bytes_per_entry"] = bytes;
	}

	// What InitFormEditorIDMap runs over the game's table. Every round builds the
	// baseline and then ours over the same table, so the ratio compares like with
	// like; the reported time is ours.
	void BM_FillEditorIDMap(benchmark::State& state)
	{
		const auto& table = GameTable(static_cast<std::size_t>(state.range(0)));
		std::vector<double> ratios;
		double bytes = 0;
		double baselineBytes = 0;
		for (auto _ : state) {
			{
				const auto before = support::LiveHeapBytes();
				const auto start = Clock::now();
				auto baseline = BuildBaseline(table);
				const double took = Seconds(start);
				baselineBytes = static_cast<double>(support::LiveHeapBytes() - before) / static_cast<double>(baseline.size());
				ratios.push_back(took);
			}
			Tarsivel::EditorIDMap map;
			const auto before = support::LiveHeapBytes();
			const auto start = Clock::now();
			Tarsivel::FillEditorIDMap(map, table);
			const double took = Seconds(start);
			state.SetIterationTime(took);
			ratios.back() /= took;
			bytes = static_cast<double>(support::LiveHeapBytes() - before) / static_cast<double>(map.size());
			state.counters["computed_bytes_per_entry"] = static_cast<double>(map.MemoryBytes()) / static_cast<double>(map.size());
		}
		state.counters["bytes_per_entry"] = bytes;
		state.counters["baseline_bytes_per_entry"] = baselineBytes;
		state.counters["memory_ratio"] = bytes / baselineBytes;
		state.counters["x_faster"] = Median(ratios);
	}

	void QuietLog()
	{
		static const bool once = [] {
			spdlog::set_default_logger(std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>()));
			return true;
		}();
		(void)once;
	}

	// The entry point itself over the simulated game's own table (clock, table, log).
	void BM_InitFormEditorIDMap(benchmark::State& state)
	{
		QuietLog();
		BootGame();
		static bool filled = false;
		if (!filled) {
			std::mt19937 random(3);
			for (std::int64_t i = 0; i < state.range(0); ++i)
				(void)sim::MakeForm(RE::FormType::Keyword, EditorIDText(random, static_cast<std::size_t>(i)));
			filled = true;
		}
		for (auto _ : state) {
			Tarsivel::InitFormEditorIDMap();
			state.PauseTiming();
			Tarsivel::FormEditorIDMap.Clear();
			state.ResumeTiming();
		}
		state.counters["forms"] = static_cast<double>(sim::Game::Get().EditorIDTable()->size());
	}

	// Look-ups of present IDs in a random order, and a share of absent ones.
	std::vector<std::uint32_t> Probes(const Table& table)
	{
		std::vector<std::uint32_t> ids;
		table.ForEach([&](const RE::BSFixedString&, RE::TESForm* form) { ids.push_back(form->GetFormID()); });
		std::mt19937 random(11);
		std::shuffle(ids.begin(), ids.end(), random);
		// More than the caches hold, as the map is cold when a hit reads it.
		ids.resize(std::min<std::size_t>(ids.size(), 1 << 20));
		for (std::size_t i = 0; i < ids.size(); i += 8)
			ids[i] ^= 0x00F00000;  // mostly absent
		return ids;
	}

	void BM_UnorderedMapFind(benchmark::State& state)
	{
		const auto& table = GameTable(static_cast<std::size_t>(state.range(0)));
		const auto map = BuildBaseline(table);
		const auto probes = Probes(table);
		for (auto _ : state)
			for (auto id : probes) {
				auto it = map.find(id);
				benchmark::DoNotOptimize(it == map.end() ? std::string_view{} : std::string_view(it->second));
			}
		state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(probes.size()));
	}

	// Rounds of the baseline's find and of EditorIDOf over the same probes, in turn.
	void BM_EditorIDOf(benchmark::State& state)
	{
		const auto& table = GameTable(static_cast<std::size_t>(state.range(0)));
		const auto baseline = BuildBaseline(table);
		Tarsivel::FormEditorIDMap.Clear();
		Tarsivel::FillEditorIDMap(Tarsivel::FormEditorIDMap, table);
		const auto probes = Probes(table);
		const auto count = static_cast<double>(probes.size());
		std::vector<double> ours;
		std::vector<double> theirs;
		std::vector<double> ratios;
		for (auto _ : state) {
			auto start = Clock::now();
			for (auto id : probes) {
				auto it = baseline.find(id);
				benchmark::DoNotOptimize(it == baseline.end() ? std::string_view{} : std::string_view(it->second));
			}
			const double b = Seconds(start);
			start = Clock::now();
			for (auto id : probes)
				benchmark::DoNotOptimize(Tarsivel::EditorIDOf(id));
			const double o = Seconds(start);
			state.SetIterationTime(o);
			ours.push_back(o * 1e9 / count);
			theirs.push_back(b * 1e9 / count);
			ratios.push_back(b / o);
		}
		state.counters["ns_per_lookup"] = Median(ours);
		state.counters["baseline_ns_per_lookup"] = Median(theirs);
		state.counters["x_faster"] = Median(ratios);
		state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(probes.size()));
		Tarsivel::FormEditorIDMap.Clear();
	}

	// ---- the settings file ----

	std::string ReadText(const char* path)
	{
		std::ifstream file(path, std::ios::binary);
		std::ostringstream text;
		text << file.rdbuf();
		return text.str();
	}

	// 500 location sections of the kinds the shipped file uses, conditions and effects included.
	std::string GeneratedIni(int sections)
	{
		std::string text = "[Version]\nMajor = 2\n[Settings]\nHitNotificationMode = 3\nLocationExclude = .*Weapon.*\n";
		for (int i = 1; i <= sections; ++i) {
			text += "[Location" + std::to_string(i * 10) + "]\n";
			text += "Regexp = NPC (L|R) Part" + std::to_string(i) + ".*\n";
			text += "Multiplier = 1." + std::to_string(i % 10) + "\nSuccessChance = " + std::to_string(i % 100) + "\n";
			text += "Message = Hit number " + std::to_string(i) + "\n";
			text += "KeywordInclude = E:ArmorHelmet+ArmorHeavy, A:ActorTypeNPC\nRaceExclude = .*Vampire\n";
			text += "Effect = 25% SpellNumber" + std::to_string(i) + "\nAmmoType = " + std::to_string(i % 3) + "\n";
		}
		return text;
	}

	// Settings::Load as the game calls it, from Data/SKSE/Plugins of the game folder.
	void LoadFrom(benchmark::State& state, const std::string& text)
	{
		const auto ini = GameFolder() / std::filesystem::path(Settings::kIniPath);
		std::filesystem::create_directories(ini.parent_path());
		std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
		for (auto _ : state) {
			Settings::Reset();
			Settings::Load();
			benchmark::DoNotOptimize(Settings::LocationRules.data());
		}
		state.counters["rules"] = static_cast<double>(Settings::LocationRules.size());
		state.counters["bytes"] = static_cast<double>(text.size());
		std::filesystem::remove(ini);
		Settings::Reset();
	}

	void BM_LoadShippedIni(benchmark::State& state) { LoadFrom(state, ReadText(TARSIVEL_SHIPPED_INI)); }
	void BM_LoadGeneratedIni500(benchmark::State& state) { LoadFrom(state, GeneratedIni(500)); }

	// ---- the file's work budget ----

	// Files of the patterns that cost the most to build, one of each shape the file's work budget
	// charges. Each would take seconds to minutes without the budget; with it, the patterns past
	// it go to the backtracker or are refused, and the load stays bounded whatever the file.
	// (fuzz/regressions/make.py writes the same files for the INI fuzzer.)
	struct WorstShape
	{
		const char* name;
		std::size_t rules;
		std::function<std::string(std::size_t)> pattern;  // of rule i
	};
	const WorstShape kWorstShapes[] = {
		{ "slow automata", 200, [](std::size_t) { return std::string("(?:.?){250}.*a.{12}xN"); } },
		{ "classes", 2000,
			[](std::size_t i) {
				std::string p;
				for (std::size_t j = 0; j < 1365; ++j)
					p += std::string{ '[', static_cast<char>('a' + (i + j) % 26), ']' };
				return p;
			} },
		{ "class escapes", 2000,
			[](std::size_t i) {
				std::string p;
				for (int j = 0; j < 2047; ++j)
					p += "\\w";
				return p + static_cast<char>('a' + i % 26);
			} },
		{ "collating elements", 400,
			[](std::size_t) {
				std::string p;
				for (int j = 0; j < 585; ++j)
					p += "[[.a.]]";
				return p;
			} },
		{ "alternatives", 400,
			[](std::size_t) {
				std::string p = "a";
				for (int j = 1; j < 2048; ++j)
					p += "|a";
				return p;
			} },
		{ "nested alternatives", 1500,
			[](std::size_t) {
				std::string p;
				for (int j = 0; j < 255; ++j)
					p += "(?:";
				p += "a";
				for (int j = 0; j < 255; ++j)
					p += "|b)";
				return p;
			} },
		{ "syntax errors at the end", 2000,
			[](std::size_t) {
				std::string p;
				for (int j = 0; j < 1365; ++j)
					p += "[a]";
				return p + "(";
			} },
	};

	// As the checker reads a file: every error found, past the first (the game stops at it).
	void BM_CheckWorstPatterns(benchmark::State& state)
	{
		const auto& shape = kWorstShapes[state.range(0)];
		std::string text = "[Version]\nMajor = 2\n";
		for (std::size_t i = 0; i < shape.rules; ++i)
			text += "[Location" + std::to_string(i + 1) + "]\nRegexp = " + shape.pattern(i) + "\n";
		std::size_t errors = 0;
		for (auto _ : state) {
			Settings::Reset();
			Settings::ErrorSink sink;
			Settings::Parse(text, sink);
			errors = sink.errors.size();
		}
		state.SetLabel(shape.name);
		state.counters["rules"] = static_cast<double>(shape.rules);
		state.counters["refused"] = static_cast<double>(errors);
		state.counters["bytes"] = static_cast<double>(text.size());
		Settings::Reset();
	}

	// ---- rule patterns ----

	const char* const kNodeNames[] = { "NPC Head [Head]", "NPC Neck [Neck]", "NPC Spine2 [Spn2]", "NPC Spine1 [Spn1]",
		"NPC Spine [Spn0]", "NPC Pelvis [Pelv]", "NPC L UpperArm [LUar]", "NPC R Forearm [RLar]", "NPC L Hand [LHnd]",
		"NPC R Thigh [RThg]", "NPC L Calf [LClf]", "NPC R Foot [Rft ]", "SHIELD", "WeaponBow", "NPC L Part12",
		"NPC R Part3", "CME Body [Body]", "" };

	// The patterns of the shipped INI, as the rules hold them.
	std::vector<std::string> ShippedPatterns()
	{
		Settings::Reset();
		Settings::ErrorSink sink;
		Settings::Parse(ReadText(TARSIVEL_SHIPPED_INI), sink);
		std::vector<std::string> out;
		for (const auto& rule : Settings::LocationRules)
			if (!rule.Regexp.empty())
				out.push_back(rule.Regexp.text());
		Settings::Reset();
		return out;
	}

	// Shapes beyond literals and ".*": classes, counted repetitions, nested groups.
	const std::vector<std::string> kEngineShaped = { "NPC [LR] Part[0-9]+", "NPC (L|R) (Thigh|Calf) \\[[LR](Thg|Clf)\\]",
		"NPC Spine[0-9]{0,2} \\[Spn[0-9]\\]", "(NPC|CME) [A-Z][a-z]+( [A-Z][a-z]+)*.*", "\\w+ \\[\\w{4}\\]",
		"[^\\[]*\\[[LR]\\w{3}\\]", "NPC ((L|R) )?(Upper|Fore)?[Aa]rm.*", ".*(Head|Neck|Spine[0-9]?).*" };

	using Clock2 = std::chrono::steady_clock;

	// Best of five rounds, per match.
	double NanosecondsPerMatch(std::size_t patterns, const auto& match)
	{
		const std::size_t matches = patterns * std::size(kNodeNames);
		double best = 1e30;
		for (int round = 0; round < 5; ++round) {
			std::int64_t hits = 0;
			const auto start = Clock2::now();
			for (int repeat = 0; repeat < 200; ++repeat)
				for (std::size_t p = 0; p < patterns; ++p)
					for (const char* node : kNodeNames)
						hits += match(p, std::string_view(node)) ? 1 : 0;
			benchmark::DoNotOptimize(hits);
			best = std::min(best, std::chrono::duration<double>(Clock2::now() - start).count());
		}
		return best * 1e9 / (200.0 * static_cast<double>(matches));
	}

#if defined(TARSIVEL_BENCH_PCRE2)
	// The yardstick: PCRE2 with its JIT, anchored at both ends. Benchmark-only.
	class Pcre2
	{
	public:
		explicit Pcre2(const std::string& text)
		{
			int error = 0;
			PCRE2_SIZE offset = 0;
			_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), PCRE2_ANCHORED | PCRE2_ENDANCHORED,
				&error, &offset, nullptr);
			if (_code) {
				pcre2_jit_compile(_code, PCRE2_JIT_COMPLETE);
				_data = pcre2_match_data_create_from_pattern(_code, nullptr);
			}
		}
		~Pcre2()
		{
			pcre2_match_data_free(_data);
			pcre2_code_free(_code);
		}
		Pcre2(const Pcre2&) = delete;
		Pcre2& operator=(const Pcre2&) = delete;

		bool Matches(std::string_view t) const
		{
			return _code && pcre2_jit_match(_code, reinterpret_cast<PCRE2_SPTR>(t.data()), t.size(), 0, 0, _data, nullptr) >= 0;
		}

	private:
		pcre2_code* _code{ nullptr };
		pcre2_match_data* _data{ nullptr };
	};
#endif

	// Ours, std::regex_match (ECMAScript, compiled once: the literal design) and PCRE2's JIT
	// over the same names; the reported time is ours per match.
	void PatternFigures(benchmark::State& state, const std::vector<std::string>& texts)
	{
		std::vector<Settings::Pattern> ours;
		std::vector<std::regex> engine;
		for (const auto& p : texts) {
			ours.push_back(Settings::CreateRegex(p));
			engine.emplace_back(p, std::regex::ECMAScript);
		}
		for (std::size_t p = 0; p < texts.size(); ++p)
			for (const char* node : kNodeNames)
				if (ours[p].Matches(node) != std::regex_match(node, engine[p]))
					state.SkipWithError("pattern results differ from std::regex_match");
		const auto n = texts.size();
		const double regexNs = NanosecondsPerMatch(n, [&](std::size_t p, std::string_view t) {
			return std::regex_match(t.begin(), t.end(), engine[p]);
		});
		const double oursNs = NanosecondsPerMatch(n, [&](std::size_t p, std::string_view t) { return ours[p].Matches(t); });
		state.counters["ns_per_match"] = oursNs;
		state.counters["regex_ns_per_match"] = regexNs;
		state.counters["x_vs_regex"] = regexNs / oursNs;
		// Never slower than std::regex on any one pattern: the least of the per-pattern ratios.
		double worst = 1e30;
		for (std::size_t p = 0; p < n; ++p) {
			const double one = NanosecondsPerMatch(1, [&](std::size_t, std::string_view t) { return ours[p].Matches(t); });
			const double theirs = NanosecondsPerMatch(1, [&](std::size_t, std::string_view t) {
				return std::regex_match(t.begin(), t.end(), engine[p]);
			});
			worst = std::min(worst, theirs / one);
		}
		state.counters["worst_pattern_x_vs_regex"] = worst;
#if defined(TARSIVEL_BENCH_PCRE2)
		std::vector<std::unique_ptr<Pcre2>> pcre;
		for (const auto& p : texts)
			pcre.push_back(std::make_unique<Pcre2>(p));
		const double pcreNs = NanosecondsPerMatch(n, [&](std::size_t p, std::string_view t) { return pcre[p]->Matches(t); });
		state.counters["pcre2_jit_ns_per_match"] = pcreNs;
		state.counters["x_vs_pcre2_jit"] = pcreNs / oursNs;
#endif
		std::size_t automata = 0;
		for (const auto& p : ours)
			automata += p.fast() ? 1U : 0U;
		state.counters["automata"] = static_cast<double>(automata);
		for (auto _ : state)
			for (std::size_t p = 0; p < n; ++p)
				for (const char* node : kNodeNames)
					benchmark::DoNotOptimize(ours[p].Matches(node));
		state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n * std::size(kNodeNames)));
	}

	void BM_PatternsShipped(benchmark::State& state) { PatternFigures(state, ShippedPatterns()); }
	void BM_PatternsEngineShaped(benchmark::State& state) { PatternFigures(state, kEngineShaped); }

	// One match that spends the backtracker's whole step budget: the most a hit can wait on
	// one pattern. The budget is chosen so that this stays near 10 microseconds.
	void BM_BacktrackerBudget(benchmark::State& state)
	{
		QuietLog();
		const auto pattern = Settings::CreateRegex("(N)\\1?(.*)*(.*)*(.*)*(.*)*(.*)*Z");
		const std::string name = "NN" + std::string(40, 'x');
		for (auto _ : state)
			benchmark::DoNotOptimize(pattern.Matches(name));
		state.counters["steps"] = Settings::pattern::kStepBudget;
		state.counters["bounded"] = pattern.bounded() ? 1.0 : 0.0;
	}
}

// The map figures are repeated as the impact figures are, so that one noisy run cannot stand in
// the table; five times, since a round at 4M forms takes a good part of a second.
constexpr int kMapRepetitions = 5;
BENCHMARK(BM_UnorderedMapBuild)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillEditorIDMap)->Arg(1'000'000)->Arg(2'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)
	->Iterations(7)->UseManualTime()->Repetitions(kMapRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_InitFormEditorIDMap)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapFind)->Arg(1'000'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorIDOf)->Arg(1'000'000)->Arg(2'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond)
	->Iterations(15)->UseManualTime()->Repetitions(kMapRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadShippedIni)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadGeneratedIni500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckWorstPatterns)->DenseRange(0, static_cast<int>(std::size(kWorstShapes)) - 1)->Iterations(2)
	->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatternsShipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternsEngineShaped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BacktrackerBudget)->Unit(benchmark::kMicrosecond);

void bench::CleanUpConfig()
{
	std::error_code error;
	std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
	std::filesystem::remove_all(GameFolder(), error);
}
