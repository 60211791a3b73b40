#pragma once
// tarsivel-sim address-data FILE [ID...]: what an address library file holds, for a mod user
// whose game ended with "Failed to find the id within the address library".

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace host
{
	inline constexpr std::string_view kAddressDataCommand = "address-data";

	[[nodiscard]] std::string AddressDataUsage(const std::string& program);

	// `args` begins with the command's name. Exit status (host/ExitCodes.h): 0 read, 2 usage,
	// 4 a file missing, unreadable or not an address library.
	[[nodiscard]] int RunAddressData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
}
