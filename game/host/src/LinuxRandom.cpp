// The Linux C library's default generator.
#include "host/LinuxRandom.h"

namespace host
{
	void LinuxRandom::Seed(std::uint32_t seed) noexcept
	{
		// A seed of 0 is taken as 1. The first 31 words come from x * 16807 mod (2^31 - 1), by
		// Schrage's method on the signed 32-bit seed, as the C library computes it.
		std::int32_t word = seed == 0 ? 1 : static_cast<std::int32_t>(seed);
		_ring[0] = static_cast<std::uint32_t>(word);
		for (std::size_t i = 1; i < 31; ++i) {
			const std::int32_t high = word / 127773;
			const std::int32_t low = word % 127773;
			word = 16807 * low - 2836 * high;
			if (word < 0)
				word += 2147483647;
			_ring[i] = static_cast<std::uint32_t>(word);
		}
		for (std::size_t i = 31; i < 34; ++i)
			_ring[i] = _ring[i - 31];
		_at = 0;
		for (int i = 0; i < 310; ++i)
			(void)Next();
	}

	int LinuxRandom::Next() noexcept
	{
		// The ring holds the last 34 words; the next is word[-31] + word[-3].
		const std::uint32_t word = _ring[(_at + 3) % _ring.size()] + _ring[(_at + 31) % _ring.size()];
		_ring[_at] = word;
		_at = (_at + 1) % _ring.size();
		return static_cast<int>(word >> 1);
	}
}
