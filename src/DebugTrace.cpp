// The debugger lines, copied piece by piece into a stack buffer: a formatter costs more than
// the rest of an impact that no rule matches.
#include "DebugTrace.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "SKSE/WinAPI.h"

namespace Tarsivel
{
	void Trace(std::initializer_list<std::string_view> pieces) noexcept
	{
		constexpr std::string_view kPrefix = "Tarsivel: ";
		char line[256];
		std::size_t used = 0;
		const auto put = [&](std::string_view piece) {
			const auto count = std::min(piece.size(), sizeof line - 1 - used);
			std::memcpy(line + used, piece.data(), count);
			used += count;
		};
		put(kPrefix);
		for (const auto piece : pieces)
			put(piece);
		line[used] = '\0';
		SKSE::WinAPI::WriteDebugOutput(line);
	}

	NumberText ShortestText(float value) noexcept
	{
		NumberText number{};
		const auto [end, error] = std::to_chars(number.text, number.text + sizeof number.text, value);
		number.size = error == std::errc{} ? static_cast<std::size_t>(end - number.text) : 0;
		return number;
	}

	NumberText ShortestText(std::int32_t value) noexcept
	{
		NumberText number{};
		const auto [end, error] = std::to_chars(number.text, number.text + sizeof number.text, value);
		number.size = error == std::errc{} ? static_cast<std::size_t>(end - number.text) : 0;
		return number;
	}

	NumberText ShortestText(std::size_t value) noexcept
	{
		NumberText number{};
		const auto [end, error] = std::to_chars(number.text, number.text + sizeof number.text, value);
		number.size = error == std::errc{} ? static_cast<std::size_t>(end - number.text) : 0;
		return number;
	}
}
