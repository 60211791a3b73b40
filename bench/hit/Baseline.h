#pragma once
// The baseline of the impact benchmarks: the plug-in's own sources, with only the matcher
// swapped for std::regex (RegexPattern.cpp in place of src/pattern/Pattern.cpp), built as a library of
// its own. Its symbols stay inside it, so it holds its own settings, rules and pending hits
// beside the benchmark program's; these entry points are all it shows.

#include <cstddef>
#include <cstdint>

#include "REL/Relocation.h"
#include "RE/Skyrim.h"

extern "C"
{
	// Reads `ini` into the baseline's settings and prepares its rules as at data load, with the
	// game's clock frequency and runtime. The number of rules, or -1 when the text had errors.
	int TarsivelBaseline_Load(const char* ini, std::size_t size, std::int64_t frequency,
		const REL::GameVersion* version);
	// Replaces the rules by `count` rules of `patterns`, each with `multiplier`, and prepares them.
	void TarsivelBaseline_SetRules(const char* const* patterns, std::size_t count, float multiplier);
	// How many of its rules' patterns an automaton answers (0 for the literal design).
	std::size_t TarsivelBaseline_Automata();

	void TarsivelBaseline_OnProjectileImpact(RE::Projectile* projectile, RE::TESObjectREFR* target,
		RE::Projectile::ImpactData* impact);
	RE::NiNode* TarsivelBaseline_LocateHitNode(RE::Actor* target, const RE::Projectile::ImpactData* impact);

	// The captured damage its handler reads and scales.
	void TarsivelBaseline_SetCapturedDamage(float damage);
	float TarsivelBaseline_CapturedDamage();
	// Its pending-hit queue: emptied, and the first entry's multiplier (0 when empty).
	void TarsivelBaseline_ResetPendingHits();
	std::size_t TarsivelBaseline_PendingHits(float* firstMultiplier);
}
