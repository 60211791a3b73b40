#pragma once
// Pure byte builders for code patches: compute the bytes first, write them afterwards. The
// writer that uses them is the trampoline's (SKSE/Trampoline.h).

#include <array>
#include <cstdint>
#include <optional>

namespace SKSE
{
	inline constexpr std::uint8_t kCallOpcode = 0xE8;
	inline constexpr std::uint8_t kJumpOpcode = 0xE9;
	inline constexpr std::size_t kRel32Size = 5;
	inline constexpr std::size_t kAbsoluteJumpSlotSize = 14;

	// `opcode` + rel32 at `src` reaching `dst`; nullopt when dst is beyond a signed 32-bit reach.
	[[nodiscard]] constexpr std::optional<std::array<std::uint8_t, kRel32Size>>
		MakeRel32(std::uint8_t opcode, std::uintptr_t src, std::uintptr_t dst) noexcept
	{
		const auto next = src + kRel32Size;
		const auto disp = static_cast<std::int64_t>(dst - next);  // wraps: two's complement distance
		if (disp < INT32_MIN || disp > INT32_MAX)
			return std::nullopt;
		const auto rel = static_cast<std::uint32_t>(static_cast<std::int32_t>(disp));
		return std::array<std::uint8_t, kRel32Size>{ opcode,
			static_cast<std::uint8_t>(rel), static_cast<std::uint8_t>(rel >> 8),
			static_cast<std::uint8_t>(rel >> 16), static_cast<std::uint8_t>(rel >> 24) };
	}

	// FF 25 00000000 followed by the 8-byte destination: jmp [rip+0] through the next word.
	[[nodiscard]] constexpr std::array<std::uint8_t, kAbsoluteJumpSlotSize> MakeAbsoluteJumpSlot(std::uintptr_t dst) noexcept
	{
		std::array<std::uint8_t, kAbsoluteJumpSlotSize> bytes{ 0xFF, 0x25, 0, 0, 0, 0 };
		for (std::size_t i = 0; i < 8; ++i)
			bytes[6 + i] = static_cast<std::uint8_t>(dst >> (8 * i));
		return bytes;
	}

	// The target of a rel32 call or jump whose bytes start at `src`.
	[[nodiscard]] constexpr std::uintptr_t Rel32Target(std::uintptr_t src, const std::uint8_t* bytes) noexcept
	{
		const auto rel = static_cast<std::uint32_t>(bytes[1]) | static_cast<std::uint32_t>(bytes[2]) << 8 |
		                 static_cast<std::uint32_t>(bytes[3]) << 16 | static_cast<std::uint32_t>(bytes[4]) << 24;
		return src + kRel32Size + static_cast<std::uintptr_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(rel)));
	}

	namespace detail
	{
		// Writes `opcode` + rel32 at src towards a fresh 14-byte slot in `slot` that jumps to dst.
		// Returns the site's previous rel32 target. Fatal when the slot is out of reach.
		std::uintptr_t WriteRel32ThroughSlot(std::uint8_t opcode, std::uintptr_t src, std::uintptr_t dst, void* slot);
	}
}
