#pragma once
// tarsivel-sim draw: the picture of the multipliers on a skeleton.

#include <filesystem>
#include <ostream>

#include "CommandLine.h"

namespace scenario::detail
{
	[[nodiscard]] int Draw(const Arguments& args, const std::filesystem::path& program, std::ostream& out, std::ostream& err);
}
