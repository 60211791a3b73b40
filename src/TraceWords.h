#pragma once
// The words of the plug-in's debugger lines, in one place: DebugTrace.cpp writes them and the
// rule simulator (game/scenario) reads them back. Each line is kPrefix, then one of
//   node <node name>
//   rule x<multiplier> <section>                 an applied rule
//   impact cleared by <section>                  a rule's ImpactData that is not an impact
//   not queued x<multiplier>                     no shooter, so no entry for the game's hit
//   effect roll <draw> chance <chance> <name>    an applied rule's effect and its percent roll
//   pending <place> queued x<multiplier>         an entry, by its place in the queue
//   pending <place> consumed x<multiplier>
//   pending <place> expired
// then a line break, the whole cut at kLongestLine characters. A multiplier is the shortest
// text that reads back as its float ("2.5", "0.75", "3").

#include <cstddef>
#include <string_view>

namespace Tarsivel::TraceWords
{
	inline constexpr std::string_view kPrefix = "Tarsivel: ";
	inline constexpr std::size_t kLongestLine = 255;

	inline constexpr std::string_view kNode = "node";
	inline constexpr std::string_view kRule = "rule";
	inline constexpr std::string_view kImpactCleared = "impact cleared by";
	inline constexpr std::string_view kNotQueued = "not queued";
	inline constexpr std::string_view kEffectRoll = "effect roll";
	inline constexpr std::string_view kChance = "chance";
	inline constexpr std::string_view kPending = "pending";
	inline constexpr std::string_view kQueued = "queued";
	inline constexpr std::string_view kConsumed = "consumed";
	inline constexpr std::string_view kExpired = "expired";
	inline constexpr char kMultiplier = 'x';
}
