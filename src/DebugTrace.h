#pragma once
// Lines for a debugger attached to the game (their words: TraceWords.h). The rule simulator
// reads from them what the impact handler and the pending-hit queue did: the hit node, each
// applied rule with its multiplier, each of its effects' roll against its chance, a cleared
// impact override, and every entry queued, consumed or expired.
//
// They are written only when a debugger was attached at load (IsDebuggerPresent; the
// simulated games answer yes): the system's debug output is costly even when nothing listens.
// Otherwise each line costs the test of one flag, which never changes after load. Formatted
// on the stack when written: the impact handler and the hit-data hook allocate nothing.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace Tarsivel
{
	namespace detail
	{
		inline bool TracingOn = false;

		void WriteNode(std::string_view node) noexcept;
		void WriteRule(float multiplier, std::string_view section) noexcept;
		void WriteImpactCleared(std::string_view section) noexcept;
		void WriteNotQueued(float multiplier) noexcept;
		void WriteEffectRoll(std::int32_t draw, std::int32_t chance, std::string_view name) noexcept;
		void WritePending(std::size_t place, std::string_view event) noexcept;
		void WritePending(std::size_t place, std::string_view event, float multiplier) noexcept;
		void WriteTrace(std::initializer_list<std::string_view> pieces) noexcept;
	}

	// Whether the lines are written.
	[[nodiscard]] inline bool Tracing() noexcept { return detail::TracingOn; }
	// At load: on when a debugger is attached to the process.
	void DecideTracing() noexcept;
	// For tests and benchmarks that measure both.
	void SetTracing(bool on) noexcept;

	inline void TraceNode(std::string_view node) noexcept
	{
		if (Tracing()) [[unlikely]]
			detail::WriteNode(node);
	}
	inline void TraceRule(float multiplier, std::string_view section) noexcept
	{
		if (Tracing()) [[unlikely]]
			detail::WriteRule(multiplier, section);
	}
	inline void TraceImpactCleared(std::string_view section) noexcept
	{
		if (Tracing()) [[unlikely]]
			detail::WriteImpactCleared(section);
	}
	inline void TraceNotQueued(float multiplier) noexcept
	{
		if (Tracing()) [[unlikely]]
			detail::WriteNotQueued(multiplier);
	}
	// A rule's effect: the percent roll drawn, and the chance it had to be at most.
	inline void TraceEffectRoll(std::int32_t draw, std::int32_t chance, std::string_view name) noexcept
	{
		if (Tracing()) [[unlikely]]
			detail::WriteEffectRoll(draw, chance, name);
	}
	// `event` is TraceWords::kQueued, kConsumed or kExpired.
	inline void TracePending(std::size_t place, std::string_view event) noexcept
	{
		if (Tracing()) [[unlikely]]
			detail::WritePending(place, event);
	}
	inline void TracePending(std::size_t place, std::string_view event, float multiplier) noexcept
	{
		if (Tracing()) [[unlikely]]
			detail::WritePending(place, event, multiplier);
	}

	// Any other line: TraceWords::kPrefix followed by the pieces, as they are.
	inline void Trace(std::initializer_list<std::string_view> pieces) noexcept
	{
		if (Tracing()) [[unlikely]]
			detail::WriteTrace(pieces);
	}

	// The shortest text that reads back as the same number ("2.5", "0.75", "3").
	struct NumberText
	{
		char text[32];
		std::size_t size;
		[[nodiscard]] std::string_view view() const noexcept { return { text, size }; }
	};
	[[nodiscard]] NumberText ShortestText(float value) noexcept;
	[[nodiscard]] NumberText ShortestText(std::size_t value) noexcept;
	[[nodiscard]] NumberText ShortestText(std::int32_t value) noexcept;
}
