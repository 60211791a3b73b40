// The impact handler per arrow, Tarsivel beside the literal design (Baseline.h: the same
// sources with std::regex for every pattern) in the same run:
// - an NPC's arrow in an NPC's head with the shipped INI on the humanoid skeleton, the node
//   reported by the game or searched; warm, and cold (caches evicted before each arrow);
// - the player's arrow with its feedback (floating text, hit sound, debug notice, experience);
// - sweeps over the number of rules (none of which matches, literal and engine-shaped patterns)
//   and over the number of nodes searched.
// The program's ratio table sets their medians side by side.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "Areas.h"
#include "Baseline.h"
#include "FloatingText.h"
#include "HitNode.h"
#include "PendingHits.h"
#include "QuietFeedback.h"
#include "REL/Relocation.h"
#include "RuleIndex.h"
#include "Settings.h"
#include "Tarsivel.h"
#include "sim/Feedback.h"
#include "sim/Game.h"
#include "sim/Skeleton.h"
#include "sim/World.h"

namespace
{
	constexpr int kRepetitions = 15;
	constexpr std::int64_t kNodeCounts[] = { 28, 100, 300, 1000 };

	struct Scene
	{
		RE::Actor* shooter{ nullptr };
		RE::Actor* target{ nullptr };
		sim::Strike reported;
		sim::Strike searched;
		sim::Strike player;  // the player's arrow, with the widget menu open
		// Searched arrows into targets whose 3D has kNodeCounts[i] nodes.
		std::vector<std::pair<RE::Actor*, sim::Strike>> trees;
		std::string shippedIni;
	};

	Scene& World()
	{
		static Scene scene;
		return scene;
	}

	std::string ReadText(const char* path)
	{
		std::ifstream in(path, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

	// One side of a comparison: a handler and the state of its own modules.
	struct Side
	{
		void (*impact)(RE::Projectile*, RE::TESObjectREFR*, RE::Projectile::ImpactData*);
		void (*setDamage)(float);
		void (*resetPending)();
	};
	const Side kOurs{ Tarsivel::OnProjectileImpact, [](float d) { Hooks::CapturedHitDamage = d; },
		[] { Hooks::ResetPendingHits(); } };
	const Side kBaseline{ TarsivelBaseline_OnProjectileImpact, TarsivelBaseline_SetCapturedDamage,
		TarsivelBaseline_ResetPendingHits };

	// The shipped settings on both sides, prepared as at data load. Read again before each
	// benchmark: other benchmarks load settings of their own in between.
	void ShippedSettings()
	{
		auto& game = sim::Game::Get();
		const auto& text = World().shippedIni;
		Settings::Reset();
		Settings::ErrorSink sink;
		Settings::Parse(text, sink);
		Tarsivel::PrepareRules();
		const auto version = game.Version();
		const int baselineRules =
			TarsivelBaseline_Load(text.data(), text.size(), game.ClockFrequency(), &version);
		if (!sink.errors.empty() || Settings::LocationRules.empty() ||
			baselineRules != static_cast<int>(Settings::LocationRules.size())) {
			std::fprintf(stderr, "the shipped INI did not load on both sides\n");
			std::exit(1);
		}
	}

	// `count` rules of the patterns on both sides, after the shipped options.
	void SweepRules(const std::vector<std::string>& patterns)
	{
		ShippedSettings();
		Settings::LocationRules.clear();
		std::vector<const char*> texts;
		for (std::size_t i = 0; i < patterns.size(); ++i) {
			Settings::LocationRule rule;
			rule.name = "Location" + std::to_string(i);
			rule.Regexp = Settings::CreateRegex(patterns[i]);
			rule.Multiplier = 2.0F;
			Settings::LocationRules.push_back(std::move(rule));
			texts.push_back(patterns[i].c_str());
		}
		Tarsivel::PrepareRules();
		TarsivelBaseline_SetRules(texts.data(), texts.size(), 2.0F);
	}

	std::string Escaped(std::string_view literal)
	{
		std::string out;
		for (const char c : literal) {
			if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
				out += '\\';
			out += c;
		}
		return out;
	}

	// Literal near misses of the struck name: the same length, one byte changed from the fifth
	// on, so the length and the first bytes agree and the difference lies further in.
	std::vector<std::string> FastShaped(std::size_t count)
	{
		const std::string name = sim::Bone::kHead;
		std::vector<std::string> out;
		for (std::size_t i = 0; i < count; ++i) {
			auto miss = name;
			const auto at = 4 + i % (name.size() - 4);
			char c = static_cast<char>('A' + (i / (name.size() - 4)) % 26);
			if (c == miss[at])
				c = '0';
			miss[at] = c;
			out.push_back(Escaped(miss));
		}
		return out;
	}

	// Classes, counted repetitions, nested groups; each one ends in a suffix no node has.
	std::vector<std::string> EngineShaped(std::size_t count)
	{
		const char* const shapes[] = { "NPC [LR] Part[0-9]+", "NPC (L|R) (Thigh|Calf) \\[[LR](Thg|Clf)\\]",
			"NPC Spine[0-9]{0,2} \\[Spn[0-9]\\]", "(NPC|CME) [A-Z][a-z]+( [A-Z][a-z]+)*.*", "\\w+ \\[\\w{4}\\]",
			"[^\\[]*\\[[LR]\\w{3}\\]", "NPC ((L|R) )?(Upper|Fore)?[Aa]rm.*", ".*(Head|Neck|Spine[0-9]?).*" };
		std::vector<std::string> out;
		for (std::size_t i = 0; i < count; ++i)
			out.push_back(std::string(shapes[i % std::size(shapes)]) + "X" + std::to_string(i));
		return out;
	}

	// A scene graph of `count` nodes, three children each, every other one a hitbox, spread
	// around `centre` at random (the same tree every run). The last node, a hitbox named as the
	// head, lies at `struck`: every search walks the whole tree to find it.
	RE::NiNode* MakeTree(std::int64_t count, RE::NiPoint3 centre, RE::NiPoint3 struck)
	{
		std::mt19937 random(static_cast<std::uint32_t>(count));
		std::uniform_real_distribution<float> spread(-60.0F, 60.0F);
		std::vector<RE::NiNode*> nodes;
		nodes.push_back(sim::MakeNode("NPC Root [Root]", centre, false));
		for (std::int64_t i = 1; i < count; ++i) {
			char name[40];
			std::snprintf(name, sizeof name, "NPC Bone%lld [B%03lld]", static_cast<long long>(i),
				static_cast<long long>(i % 1000));
			const RE::NiPoint3 at{ centre.x + spread(random), centre.y + spread(random), centre.z + 60.0F + spread(random) };
			auto* parent = nodes[static_cast<std::size_t>((i - 1) / 3)];
			nodes.push_back(i + 1 == count ? sim::MakeNode(sim::Bone::kHead, struck, true, parent)
			                               : sim::MakeNode(name, at, i % 2 == 1, parent));
		}
		return nodes.front();
	}

	void SetUpWorld()
	{
		auto& game = sim::Game::Get();
		auto& scene = World();
		scene.shippedIni = ReadText(TARSIVEL_SHIPPED_INI);
		Tarsivel::PerformanceFrequency = game.ClockFrequency();
		Tarsivel::PrepareFloatingText(game.Version());
		(void)sim::OpenMenu(sim::kWidgetMenu);
		bench::QuietFeedback();

		auto* nord = sim::MakeRace("NordRace");
		auto* boots = sim::MakeArmor({ .editorID = "LeatherBoots", .keywords = { sim::MakeKeyword("ArmorBoots") } });
		scene.shooter = sim::PlaceActor({ .base = sim::MakeNpc("BanditArcher", nord),
			.position = { 0, -800, 0 }, .skeleton = true });
		scene.target = sim::PlaceActor({ .base = sim::MakeNpc("Bandit", nord),
			.position = { 0, 0, 0 }, .skeleton = true, .inventory = { { RE::AsBoundObject(boots), 1, sim::Worn::kWorn } } });
		auto* player = sim::SetUpPlayer({ .base = sim::MakeNpc("Prisoner", nord), .name = "Prisoner",
			.position = { 300, -1200, 0 }, .skeleton = true });

		auto* head = sim::FindNode(scene.target->Get3D(), sim::Bone::kHead)->AsNode();
		const auto& headAt = head->object.world.translate;
		auto shot = sim::Shot::At(scene.shooter, scene.target, headAt, head);
		shot.ammo = sim::MakeAmmo({ .editorID = "IronArrow" });
		scene.reported = game.StrikeWith(shot);
		shot.impacts.front().node = nullptr;
		scene.searched = game.StrikeWith(shot);

		auto playerShot = sim::Shot::At(player, scene.target, headAt, head);
		playerShot.ammo = shot.ammo;
		playerShot.weapon = sim::MakeWeapon({ .editorID = "HuntingBow", .attackDamage = 8 });
		playerShot.livingTime = 1.1F;
		scene.player = game.StrikeWith(playerShot);

		float x = 2000.0F;
		for (const auto count : kNodeCounts) {
			const RE::NiPoint3 at{ x, 0, 0 };
			x += 2000.0F;
			const RE::NiPoint3 struck{ at.x + 5.0F, at.y - 5.0F, at.z + 60.0F };
			auto* tree = MakeTree(count, at, struck);
			auto* actor = sim::PlaceActor({ .base = sim::MakeNpc("Bandit", nord), .position = at, .root3D = tree->AsObject() });
			auto treeShot = sim::Shot::At(scene.shooter, actor, struck);
			treeShot.ammo = shot.ammo;
			scene.trees.emplace_back(actor, game.StrikeWith(treeShot));
		}
	}

	// One impact as the game delivers it: a fresh captured damage, the arrow stuck.
	void Deliver(const Side& side, const sim::Strike& strike, RE::Actor* target)
	{
		auto* impact = strike.projectile->impacts().front();
		side.setDamage(10.0F);
		strike.projectile->AsMissile()->impactResult() = RE::ImpactResult::kStick;
		impact->impactResult = RE::ImpactResult::kStick;
		side.impact(strike.projectile, target->AsReference(), impact);
	}

	void Impact(benchmark::State& state, const Side& side, const sim::Strike& strike, RE::Actor* target = nullptr)
	{
		target = target ? target : World().target;
		for (auto _ : state) {
			Deliver(side, strike, target);
			side.resetPending();
		}
		state.SetItemsProcessed(state.iterations());
	}

	// Every cache line of a buffer larger than the last-level cache, written: what the handler
	// touches afterwards comes from memory, as when the game calls it between frames.
	void EvictCaches()
	{
		static std::vector<std::uint64_t> buffer((48U << 20) / sizeof(std::uint64_t));
		for (std::size_t i = 0; i < buffer.size(); i += 64 / sizeof(std::uint64_t))
			buffer[i] += 1;
		benchmark::ClobberMemory();
	}

	void ColdImpact(benchmark::State& state, const Side& side, const sim::Strike& strike)
	{
		for (auto _ : state) {
			EvictCaches();
			const auto start = std::chrono::steady_clock::now();
			Deliver(side, strike, World().target);
			const auto end = std::chrono::steady_clock::now();
			state.SetIterationTime(std::chrono::duration<double>(end - start).count());
			side.resetPending();
		}
		state.SetItemsProcessed(state.iterations());
	}

	void Tarsivel_ReportedNode(benchmark::State& s) { ShippedSettings(); Impact(s, kOurs, World().reported); }
	void Baseline_ReportedNode(benchmark::State& s) { ShippedSettings(); Impact(s, kBaseline, World().reported); }
	void Tarsivel_SearchedNode(benchmark::State& s) { ShippedSettings(); Impact(s, kOurs, World().searched); }
	void Baseline_SearchedNode(benchmark::State& s) { ShippedSettings(); Impact(s, kBaseline, World().searched); }
	void Tarsivel_PlayerShooter(benchmark::State& s) { ShippedSettings(); Impact(s, kOurs, World().player); }
	void Baseline_PlayerShooter(benchmark::State& s) { ShippedSettings(); Impact(s, kBaseline, World().player); }
	void Tarsivel_ColdReportedNode(benchmark::State& s) { ShippedSettings(); ColdImpact(s, kOurs, World().reported); }
	void Baseline_ColdReportedNode(benchmark::State& s) { ShippedSettings(); ColdImpact(s, kBaseline, World().reported); }
	void Tarsivel_ColdSearchedNode(benchmark::State& s) { ShippedSettings(); ColdImpact(s, kOurs, World().searched); }
	void Baseline_ColdSearchedNode(benchmark::State& s) { ShippedSettings(); ColdImpact(s, kBaseline, World().searched); }

	// The part both sides share: the entry tests, the node, the feedback, without a rule.
	void Tarsivel_ColdReportedNodeNoRules(benchmark::State& s)
	{
		SweepRules({});
		ColdImpact(s, kOurs, World().reported);
	}
	void Baseline_ColdReportedNodeNoRules(benchmark::State& s)
	{
		SweepRules({});
		ColdImpact(s, kBaseline, World().reported);
	}
	void Tarsivel_ReportedNodeNoRules(benchmark::State& s)
	{
		SweepRules({});
		Impact(s, kOurs, World().reported);
	}

	void Baseline_ReportedNodeNoRules(benchmark::State& s)
	{
		SweepRules({});
		Impact(s, kBaseline, World().reported);
	}

	// Arguments: the shape (0 literal near misses, 1 engine-shaped) and the number of rules.
	std::vector<std::string> SweepPatterns(const benchmark::State& state)
	{
		const auto count = static_cast<std::size_t>(state.range(1));
		return state.range(0) == 0 ? FastShaped(count) : EngineShaped(count);
	}
	void Tarsivel_Rules(benchmark::State& s)
	{
		SweepRules(SweepPatterns(s));
		std::size_t automata = 0;
		for (const auto& rule : Settings::LocationRules)
			automata += rule.Regexp.fast() ? 1U : 0U;
		s.counters["automata"] = static_cast<double>(automata);
		Impact(s, kOurs, World().reported);
	}
	void Baseline_Rules(benchmark::State& s)
	{
		SweepRules(SweepPatterns(s));
		s.counters["automata"] = static_cast<double>(TarsivelBaseline_Automata());
		Impact(s, kBaseline, World().reported);
	}

	// The argument is an index into kNodeCounts.
	const std::pair<RE::Actor*, sim::Strike>& Tree(const benchmark::State& state)
	{
		return World().trees[static_cast<std::size_t>(state.range(0))];
	}
	void Tarsivel_Nodes(benchmark::State& s)
	{
		ShippedSettings();
		s.counters["nodes"] = static_cast<double>(kNodeCounts[s.range(0)]);
		Impact(s, kOurs, Tree(s).second, Tree(s).first);
	}
	void Baseline_Nodes(benchmark::State& s)
	{
		ShippedSettings();
		s.counters["nodes"] = static_cast<double>(kNodeCounts[s.range(0)]);
		Impact(s, kBaseline, Tree(s).second, Tree(s).first);
	}

	// Repetitions are interleaved at random (see main), so a busy machine slows both sides alike.
	template <class B>
	void Repeated(B* benchmark)
	{
		// A tenth of a second each: the median of 15 stands on over 15 000 arrows even at 1000 rules.
		benchmark->Repetitions(kRepetitions)->ReportAggregatesOnly(true)->MinWarmUpTime(0.05)->MinTime(0.1);
	}
	template <class B>
	void Cold(B* benchmark)
	{
		benchmark->Repetitions(9)->ReportAggregatesOnly(true)->Iterations(150)->UseManualTime();
	}
	void RuleArgs(benchmark::internal::Benchmark* b)
	{
		for (const std::int64_t shape : { 0, 1 })
			for (const std::int64_t count : { 10, 100, 1000 })
				b->Args({ shape, count });
	}
	void NodeArgs(benchmark::internal::Benchmark* b)
	{
		for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::size(kNodeCounts)); ++i)
			b->Arg(i);
	}

	const int kRegistered = [] {
		Repeated(benchmark::RegisterBenchmark("Tarsivel_ReportedNode", Tarsivel_ReportedNode));
		Repeated(benchmark::RegisterBenchmark("Baseline_ReportedNode", Baseline_ReportedNode));
		Repeated(benchmark::RegisterBenchmark("Tarsivel_ReportedNodeNoRules", Tarsivel_ReportedNodeNoRules));
		Repeated(benchmark::RegisterBenchmark("Baseline_ReportedNodeNoRules", Baseline_ReportedNodeNoRules));
		Repeated(benchmark::RegisterBenchmark("Tarsivel_SearchedNode", Tarsivel_SearchedNode));
		Repeated(benchmark::RegisterBenchmark("Baseline_SearchedNode", Baseline_SearchedNode));
		Repeated(benchmark::RegisterBenchmark("Tarsivel_PlayerShooter", Tarsivel_PlayerShooter));
		Repeated(benchmark::RegisterBenchmark("Baseline_PlayerShooter", Baseline_PlayerShooter));
		Cold(benchmark::RegisterBenchmark("Tarsivel_ColdReportedNode", Tarsivel_ColdReportedNode));
		Cold(benchmark::RegisterBenchmark("Baseline_ColdReportedNode", Baseline_ColdReportedNode));
		Cold(benchmark::RegisterBenchmark("Tarsivel_ColdSearchedNode", Tarsivel_ColdSearchedNode));
		Cold(benchmark::RegisterBenchmark("Baseline_ColdSearchedNode", Baseline_ColdSearchedNode));
		Cold(benchmark::RegisterBenchmark("Tarsivel_ColdReportedNodeNoRules", Tarsivel_ColdReportedNodeNoRules));
		Cold(benchmark::RegisterBenchmark("Baseline_ColdReportedNodeNoRules", Baseline_ColdReportedNodeNoRules));
		Repeated(benchmark::RegisterBenchmark("Tarsivel_Rules", Tarsivel_Rules)->Apply(RuleArgs));
		Repeated(benchmark::RegisterBenchmark("Baseline_Rules", Baseline_Rules)->Apply(RuleArgs));
		Repeated(benchmark::RegisterBenchmark("Tarsivel_Nodes", Tarsivel_Nodes)->Apply(NodeArgs));
		Repeated(benchmark::RegisterBenchmark("Baseline_Nodes", Baseline_Nodes)->Apply(NodeArgs));
		return 0;
	}();

	// Both handlers must decide alike, or the timing compares different work; and the baseline
	// must really be the literal design (no automaton answers any of its patterns).
	bool SameDecisions()
	{
		ShippedSettings();
		bool same = TarsivelBaseline_Automata() == 0;
		std::printf("baseline patterns answered by an automaton: %zu (must be 0)\n", TarsivelBaseline_Automata());
		std::vector<std::pair<std::string, std::pair<RE::Actor*, const sim::Strike*>>> strikes = {
			{ "reported node", { World().target, &World().reported } },
			{ "searched node", { World().target, &World().searched } },
			{ "player shooter", { World().target, &World().player } } };
		for (std::size_t i = 0; i < World().trees.size(); ++i)
			strikes.push_back({ std::to_string(kNodeCounts[i]) + " nodes",
				{ World().trees[i].first, &World().trees[i].second } });
		for (const auto& [what, arrow] : strikes) {
			const auto [target, strike] = arrow;
			auto* impact = strike->projectile->impacts().front();
			Hooks::ResetPendingHits();
			TarsivelBaseline_ResetPendingHits();
			Deliver(kOurs, *strike, target);
			Deliver(kBaseline, *strike, target);
			const auto ours = Hooks::PendingHitsSnapshot();
			float theirs = 0.0F;
			const auto theirCount = TarsivelBaseline_PendingHits(&theirs);
			const auto* node = Tarsivel::LocateHitNode(target, *impact);
			const bool agree = ours.size() == 1 && theirCount == 1 && ours.front().multiplier == theirs &&
			                   Hooks::CapturedHitDamage == TarsivelBaseline_CapturedDamage() &&
			                   node == TarsivelBaseline_LocateHitNode(target, impact);
			std::printf("%s: node %s, multiplier %.3f (baseline %.3f), damage %.2f (baseline %.2f)%s\n", what.c_str(),
				node ? node->object.name.c_str() : "none", ours.empty() ? 0.0 : double(ours.front().multiplier),
				double(theirs), double(Hooks::CapturedHitDamage), double(TarsivelBaseline_CapturedDamage()),
				agree ? "" : "  <- DIFFERENT");
			same = same && agree;
		}
		Hooks::ResetPendingHits();
		TarsivelBaseline_ResetPendingHits();
		return same;
	}
}

bool bench::PrepareImpacts()
{
	(void)kRegistered;
	SetUpWorld();
	return SameDecisions();
}
