// The default flight of a shot, in double.
#include "Flight.h"

#include <cmath>
#include <limits>

namespace scenario::detail
{
	namespace
	{
		double Length(const Point3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

		bool Fits(double value)
		{
			// Both a NaN and an infinity fail, and so does a finite double past float's largest
			// value, such as 1e39.
			return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
		}
	}

	Flight FlightOf(const Shot& shot, const std::optional<Point3>& from, const Point3& point)
	{
		Flight f;
		const Point3 origin = from.value_or(Point3{});
		const Point3 towards{ point[0] - origin[0], point[1] - origin[1], point[2] - origin[2] };
		const double apart = Length(towards);
		const auto speed = static_cast<double>(kDefaultSpeed);
		// The shot's own velocity wins. Otherwise the arrow heads from the shooter to the point;
		// with no shooter, or one standing on the point, there is no direction to scale, so it
		// flies along +Y and nothing is divided by zero.
		if (shot.velocity)
			f.velocity = InDouble(*shot.velocity);
		else if (from && apart > 0.0)
			f.velocity = { towards[0] / apart * speed, towards[1] / apart * speed, towards[2] / apart * speed };
		else
			f.velocity = { 0.0, speed, 0.0 };
		f.distance = shot.distance ? static_cast<double>(*shot.distance) : from ? apart : static_cast<double>(kDefaultTrapDistance);
		const double flown = Length(f.velocity);
		// The default time follows from the two figures already settled, so a velocity given by
		// the shot changes it too.
		f.time = shot.time ? static_cast<double>(*shot.time) : flown > 0.0 ? f.distance / flown : 0.0;
		return f;
	}

	bool FitsAFloat(const Point3& point, const Flight& flight)
	{
		for (const auto v : point)
			if (!Fits(v))
				return false;
		// The game reads the speed back from the velocity.
		return Fits(Length(flight.velocity)) && Fits(flight.distance) && Fits(flight.time);
	}
}
