// The baseline library's entry points, over the plug-in's own modules.

#include "Baseline.h"

#include <string_view>

#include "FloatingText.h"
#include "HitNode.h"
#include "PendingHits.h"
#include "RuleIndex.h"
#include "Settings.h"
#include "Tarsivel.h"

// Forwards C calls from the benchmark program to this library's own copy of the plug-in's modules.
// Load comes first, as it sets the clock frequency and floating text that SetRules leaves alone;
// impacts then run against the rules last prepared. The macro's default visibility exports a
// function even where the build hides other symbols.
#define BASELINE_EXPORT extern "C" __attribute__((visibility("default")))

BASELINE_EXPORT int TarsivelBaseline_Load(const char* ini, std::size_t size, std::int64_t frequency,
	const REL::GameVersion* version)
{
	Settings::Reset();
	Settings::ErrorSink sink;
	Settings::Parse(std::string_view(ini, size), sink);
	// Returns before anything is prepared, so after -1 the clock frequency keeps its earlier
	// value.
	if (!sink.errors.empty())
		return -1;
	Tarsivel::PrepareRules();
	Tarsivel::PerformanceFrequency = frequency;
	Tarsivel::PrepareFloatingText(*version);
	return static_cast<int>(Settings::LocationRules.size());
}

BASELINE_EXPORT void TarsivelBaseline_SetRules(const char* const* patterns, std::size_t count, float multiplier)
{
	// Only the rules are replaced; a `count` of 0 leaves none and never reads `patterns`.
	Settings::LocationRules.clear();
	for (std::size_t i = 0; i < count; ++i) {
		Settings::LocationRule rule;
		rule.name = "Location" + std::to_string(i);
		rule.Regexp = Settings::CreateRegex(patterns[i]);
		rule.Multiplier = multiplier;
		Settings::LocationRules.push_back(std::move(rule));
	}
	Tarsivel::PrepareRules();
}

BASELINE_EXPORT std::size_t TarsivelBaseline_Automata()
{
	std::size_t automata = 0;
	for (const auto& rule : Settings::LocationRules)
		automata += rule.Regexp.fast() ? 1U : 0U;
	return automata;
}

BASELINE_EXPORT void TarsivelBaseline_OnProjectileImpact(RE::Projectile* projectile, RE::TESObjectREFR* target,
	RE::Projectile::ImpactData* impact)
{
	Tarsivel::OnProjectileImpact(projectile, target, impact);
}

BASELINE_EXPORT RE::NiNode* TarsivelBaseline_LocateHitNode(RE::Actor* target, const RE::Projectile::ImpactData* impact)
{
	// `impact` is dereferenced here, so it must not be null.
	return Tarsivel::LocateHitNode(target, *impact);
}

// The handler scales this value, so set it afresh before each impact or multipliers compound.
BASELINE_EXPORT void TarsivelBaseline_SetCapturedDamage(float damage) { Hooks::CapturedHitDamage = damage; }
BASELINE_EXPORT float TarsivelBaseline_CapturedDamage() { return Hooks::CapturedHitDamage; }
BASELINE_EXPORT void TarsivelBaseline_ResetPendingHits() { Hooks::ResetPendingHits(); }

BASELINE_EXPORT std::size_t TarsivelBaseline_PendingHits(float* firstMultiplier)
{
	// One snapshot serves both results, so the count and the multiplier describe the same moment.
	const auto pending = Hooks::PendingHitsSnapshot();
	*firstMultiplier = pending.empty() ? 0.0F : pending.front().multiplier;
	return pending.size();
}
