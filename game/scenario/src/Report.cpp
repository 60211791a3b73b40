// Names the report gives to the game's numbers.
#include "scenario/Report.h"

namespace scenario
{
	// A value without a name here is shown by its number, so the report still tells which one it
	// was.
	std::string SkillName(RE::ActorValue skill)
	{
		switch (skill) {
		case RE::ActorValue::kArchery:
			return "Archery";
		case RE::ActorValue::kOneHanded:
			return "OneHanded";
		case RE::ActorValue::kTwoHanded:
			return "TwoHanded";
		case RE::ActorValue::kHealth:
			return "Health";
		default:
			return "actor value " + std::to_string(static_cast<std::int32_t>(skill));
		}
	}

	// The same words that a scenario's "impactResult" accepts; keep them in step with kResults in
	// ReadShots.cpp.
	std::string ImpactResultName(RE::ImpactResult result)
	{
		switch (result) {
		case RE::ImpactResult::kNone:
			return "none";
		case RE::ImpactResult::kDestroy:
			return "destroy";
		case RE::ImpactResult::kBounce:
			return "bounce";
		case RE::ImpactResult::kImpale:
			return "impale";
		case RE::ImpactResult::kStick:
			return "stick";
		}
		// Reached by a value that is none of the enumerators above.
		return "result " + std::to_string(static_cast<std::uint32_t>(result));
	}
}
