#pragma once
// The Linux C library's rand() as a value: the additive feedback generator of its default state
// (r[i] = r[i-3] + r[i-31], seeded by the 16807 multiplier, the first 310 outputs dropped,
// each output shifted right by one). The Windows game hands it to the plug-in in place of
// msvcrt's rand, so a seed rolls the same percents on both systems.

#include <array>
#include <cstdint>

namespace host
{
	class LinuxRandom
	{
	public:
		static constexpr int kMax = 0x7FFFFFFF;  // RAND_MAX of the Linux C library

		explicit LinuxRandom(std::uint32_t seed = 1) noexcept { Seed(seed); }
		void Seed(std::uint32_t seed) noexcept;
		[[nodiscard]] int Next() noexcept;

	private:
		std::array<std::uint32_t, 34> _ring{};
		std::size_t _at{ 0 };
	};
}
