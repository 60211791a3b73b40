// tarsivel-sim: the script extender's loader and the simulated game's process in one program.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "host/Options.h"
#include "host/Run.h"

int main(int argc, char** argv)
{
	const std::string program = argc > 0 ? argv[0] : "tarsivel-sim";
	const auto parsed = host::ParseOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
	if (!parsed.options) {
		std::cerr << "tarsivel-sim: " << parsed.error << "\n\n" << host::Usage(program);
		return host::kExitUsage;
	}
	if (parsed.options->help) {
		std::cout << host::Usage(program);
		return host::kExitOk;
	}
	std::error_code error;
	auto self = std::filesystem::read_symlink("/proc/self/exe", error);
	if (error)
		self = std::filesystem::absolute(program);
	return host::Run(*parsed.options, self, std::cout, std::cerr);
}
