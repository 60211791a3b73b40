#pragma once
// How an arrow flies when its shot leaves the figures to defaults: the velocity towards the
// point at the default speed, the distance from the shooter, and the time those take. Worked
// out in double: points far apart overflow a float's squares long before their distance does.
// The reader refuses a shot whose figures a float cannot hold; the player gives the game floats.

#include <array>
#include <optional>

#include "scenario/Scenario.h"

namespace scenario::detail
{
	using Point3 = std::array<double, 3>;

	struct Flight
	{
		Point3 velocity{};
		double distance{ 0.0 };
		double time{ 0.0 };
	};

	// `from`: the shooter's position; none for a trap.
	[[nodiscard]] Flight FlightOf(const Shot& shot, const std::optional<Point3>& from, const Point3& point);

	// Whether `point` and every figure of `flight` fit the game's float.
	[[nodiscard]] bool FitsAFloat(const Point3& point, const Flight& flight);

	[[nodiscard]] inline Point3 InDouble(const Vec3& v)
	{
		return { static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]) };
	}
}
