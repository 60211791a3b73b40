#pragma once
// Damage, multipliers and magnitudes are floats the game keeps: a product of finite factors
// that overflows is held at the largest finite float instead of reaching the game as infinity.

#include <cmath>

namespace Tarsivel
{
	namespace detail
	{
		// ±the largest finite float, by the sign of `product`; the first call of the process logs
		// a warning. Allocates nothing.
		[[nodiscard]] float HoldOverflow(float product) noexcept;
	}

	// a × b; when both are finite and the product is not, ±the largest finite float, and the
	// first such product of the process logs a warning. Allocates nothing.
	[[nodiscard]] inline float HeldProduct(float a, float b) noexcept
	{
		const float product = a * b;
		if (std::isfinite(product) || !std::isfinite(a) || !std::isfinite(b))
			return product;
		return detail::HoldOverflow(product);
	}

	// For tests: the next held product warns again.
	void ResetHeldProductWarning() noexcept;
}
