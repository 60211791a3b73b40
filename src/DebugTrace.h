#pragma once
// Lines for a debugger attached to the game. The rule simulator reads from them what the
// impact handler and the pending-hit queue did: the hit node, each applied rule with its
// multiplier, each of its effects' roll against its chance, a cleared impact override, and
// every entry queued, consumed, expired or dropped.
// Formatted on the stack: the impact handler and the hit-data hook allocate nothing.

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace Tarsivel
{
	// "Tarsivel: " followed by the pieces, cut at 255 characters.
	void Trace(std::initializer_list<std::string_view> pieces) noexcept;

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
