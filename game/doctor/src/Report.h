#pragma once
// The doctor's report as text (one line per check, then the verdict) and as JSON (verdict,
// reason, runtime, checks, sites), with the same numbers and texts.

#include <ostream>
#include <string>

#include "Diagnosis.h"

namespace doctor
{
	// "Tarsivel will load and patch this game", or the first blocking reason.
	[[nodiscard]] std::string Verdict(const Diagnosis& diagnosis);
	void WriteText(std::ostream& out, const Diagnosis& diagnosis);
	void WriteJson(std::ostream& out, const Diagnosis& diagnosis);
}
