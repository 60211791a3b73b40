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

	// `args` begins with the command's name. Exit status: 0 read, 1 unreadable or corrupt file,
	// 2 usage error.
	[[nodiscard]] int RunAddressData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
}
