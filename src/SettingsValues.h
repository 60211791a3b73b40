#pragma once
// The value rules of the INI file: how the reader turns a value's text into a boolean, an
// integer or a real. A missing value (none) or one the rule cannot read gives `def`, or none
// for the strict forms.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Settings
{
	[[nodiscard]] bool ReadBool(std::optional<std::string_view> text, bool def) noexcept;
	[[nodiscard]] std::int32_t ReadInt(std::optional<std::string_view> text, std::int32_t def) noexcept;
	[[nodiscard]] std::optional<std::int32_t> ReadIntStrict(std::optional<std::string_view> text) noexcept;
	[[nodiscard]] float ReadReal(std::optional<std::string_view> text, float def) noexcept;
	[[nodiscard]] std::optional<double> ReadRealStrict(std::optional<std::string_view> text) noexcept;
	// A real given in percent, as a fraction (the value / 100); `def` when there is none.
	[[nodiscard]] float ReadPercent(std::optional<std::string_view> text, float def) noexcept;
	// Optional blanks and sign, then digits up to the first other character; none gives 0.
	[[nodiscard]] std::int32_t ReadLenientInt(std::string_view text) noexcept;
}
