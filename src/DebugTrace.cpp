// The debugger lines, copied piece by piece into a stack buffer: a formatter costs more than
// the rest of an impact that no rule matches.
#include "DebugTrace.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "SKSE/WinAPI.h"
#include "TraceWords.h"

namespace Tarsivel
{
	namespace
	{
		// "x2.5"
		struct MultiplierText
		{
			// Holds the digits by value, and number.view() points into them, so a MultiplierText
			// has to outlive the WriteTrace call that reads it. The callers therefore keep it in a
			// named local.
			explicit MultiplierText(float multiplier) noexcept : number(ShortestText(multiplier)) {}
			NumberText number;
			std::string_view mark{ &TraceWords::kMultiplier, 1 };
		};
	}

	void DecideTracing() noexcept
	{
		// Asks once and stores the answer, so a debugger attached later changes nothing unless
		// SetTracing is called.
		detail::TracingOn = SKSE::WinAPI::DebuggerPresent();
	}

	void SetTracing(bool on) noexcept
	{
		detail::TracingOn = on;
	}

	namespace detail
	{
		void WriteTrace(std::initializer_list<std::string_view> pieces) noexcept
		{
			// The extra byte is kept for the terminator, so the text itself can fill kLongestLine
			// characters.
			char line[TraceWords::kLongestLine + 1];
			std::size_t used = 0;
			const auto put = [&](std::string_view piece) {
				// Clamps each piece to the room left. As used never passes sizeof line - 1, the
				// subtraction cannot wrap. With 3 bytes left, a piece of 5 gives its first 3 and
				// later pieces add nothing, so a cut line also ends without its newline.
				const auto count = std::min(piece.size(), sizeof line - 1 - used);
				std::memcpy(line + used, piece.data(), count);
				used += count;
			};
			put(TraceWords::kPrefix);
			for (const auto piece : pieces)
				put(piece);
			line[used] = '\0';
			SKSE::WinAPI::WriteDebugOutput(line);
		}

		void WriteNode(std::string_view node) noexcept
		{
			WriteTrace({ TraceWords::kNode, " ", node, "\n" });
		}

		void WriteRule(float multiplier, std::string_view section) noexcept
		{
			// The multiplier first: a long section name is what the line's length cuts.
			const MultiplierText times{ multiplier };
			WriteTrace({ TraceWords::kRule, " ", times.mark, times.number.view(), " ", section, "\n" });
		}

		void WriteImpactCleared(std::string_view section) noexcept
		{
			WriteTrace({ TraceWords::kImpactCleared, " ", section, "\n" });
		}

		void WriteNotQueued(float multiplier) noexcept
		{
			const MultiplierText times{ multiplier };
			WriteTrace({ TraceWords::kNotQueued, " ", times.mark, times.number.view(), "\n" });
		}

		void WriteEffectRoll(std::int32_t draw, std::int32_t chance, std::string_view name) noexcept
		{
			// The NumberText temporaries live until the end of this full expression, so their
			// views stay valid while WriteTrace copies them.
			WriteTrace({ TraceWords::kEffectRoll, " ", ShortestText(draw).view(), " ", TraceWords::kChance, " ",
				ShortestText(chance).view(), " ", name, "\n" });
		}

		void WritePending(std::size_t place, std::string_view event) noexcept
		{
			WriteTrace({ TraceWords::kPending, " ", ShortestText(place).view(), " ", event, "\n" });
		}

		void WritePending(std::size_t place, std::string_view event, float multiplier) noexcept
		{
			const MultiplierText times{ multiplier };
			WriteTrace({ TraceWords::kPending, " ", ShortestText(place).view(), " ", event, " ", times.mark,
				times.number.view(), "\n" });
		}
	}

	NumberText ShortestText(float value) noexcept
	{
		NumberText number{};
		// Without a format argument to_chars picks the shortest text that round-trips: 2.5F gives
		// "2.5" and 3.0F gives "3". It writes no terminator, so size alone marks the end.
		const auto [end, error] = std::to_chars(number.text, number.text + sizeof number.text, value);
		// A failed conversion becomes an empty text, which WriteTrace copies as nothing.
		number.size = error == std::errc{} ? static_cast<std::size_t>(end - number.text) : 0;
		return number;
	}

	NumberText ShortestText(std::int32_t value) noexcept
	{
		NumberText number{};
		// The longest value, -2147483648, takes 11 characters, well within the 32 of text.
		const auto [end, error] = std::to_chars(number.text, number.text + sizeof number.text, value);
		number.size = error == std::errc{} ? static_cast<std::size_t>(end - number.text) : 0;
		return number;
	}

	NumberText ShortestText(std::size_t value) noexcept
	{
		NumberText number{};
		// A 64-bit value needs 20 digits at most, so it fits as well.
		const auto [end, error] = std::to_chars(number.text, number.text + sizeof number.text, value);
		number.size = error == std::errc{} ? static_cast<std::size_t>(end - number.text) : 0;
		return number;
	}
}
