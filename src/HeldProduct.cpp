// The held product's slow path and its one warning.
#include "HeldProduct.h"

#include <atomic>
#include <limits>

#include "SKSE/Log.h"

namespace Tarsivel
{
	namespace
	{
		std::atomic<bool> Warned{ false };
	}

	float detail::HoldOverflow(float product) noexcept
	{
		if (!Warned.exchange(true)) {
			try {
				// Short enough for the logger's buffers on the stack.
				SKSE::log::warn("A damage product went past the largest float: it is held at {}. (Reported once.)",
					std::numeric_limits<float>::max());
			} catch (...) {
				// The log is best effort; the value stands.
			}
		}
		return std::copysign(std::numeric_limits<float>::max(), product);
	}

	void ResetHeldProductWarning() noexcept { Warned = false; }
}
