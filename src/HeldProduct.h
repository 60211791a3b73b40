#pragma once
// Damage, multipliers and magnitudes are floats the game keeps: a product of finite factors
// that overflows is held at the largest finite float instead of reaching the game as infinity.

namespace Tarsivel
{
	// a × b; when both are finite and the product is not, ±the largest finite float, and the
	// first such product of the process logs a warning. Allocates nothing.
	[[nodiscard]] float HeldProduct(float a, float b) noexcept;

	// For tests: the next held product warns again.
	void ResetHeldProductWarning() noexcept;
}
