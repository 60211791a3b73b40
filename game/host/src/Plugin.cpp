// The eras of the loader and the version-record rules of the newer loaders.
#include "host/Plugin.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "RE/RelocateMember.h"

namespace host
{
	namespace
	{
		using Data = SKSE::PluginVersionData;
		// The bits the rules below understand. Any other bit set in versionIndependence gets the
		// plug-in refused.
		constexpr std::uint32_t kKnownIndependence = Data::kAddressLibraryPostAE | Data::kSignatures | Data::kStructsPost629;

		bool Lists(const Data& data, std::uint32_t packed)
		{
			// The list ends at its first zero, or at the end of the array when it is full. With {
			// A, 0, B } only A is looked at.
			const auto* end = std::find(std::begin(data.compatibleVersions), std::end(data.compatibleVersions), 0U);
			return std::find(std::begin(data.compatibleVersions), end, packed) != end;
		}
	}

	LoaderEra LoaderEraOf(const REL::GameVersion& runtime) noexcept
	{
		switch (REL::EraOf(runtime)) {
		case REL::Era::kSE:
			return LoaderEra::kQueryAndLoad;
		case REL::Era::kAEBefore629:
		case REL::Era::kAE629:
			return LoaderEra::kVersionData;
		case REL::Era::k17:
			// Leaves the switch for the return below it, which gives the newest era.
			break;
		}
		return LoaderEra::kVersionDataV5;
	}

	std::uint32_t ScriptExtenderVersion(LoaderEra era) noexcept
	{
		switch (era) {
		case LoaderEra::kQueryAndLoad:
			return REL::GameVersion{ 2, 0, 20, 0 }.Pack();
		case LoaderEra::kVersionData:
			return REL::GameVersion{ 2, 2, 6, 0 }.Pack();
		case LoaderEra::kVersionDataV5:
			return REL::GameVersion{ 2, 3, 1, 0 }.Pack();
		}
		return 0;
	}

	// Returns the text of the first rule the record breaks, or an empty string when the plug-in
	// may load. The order decides which text is reported when several rules are broken.
	std::string CheckVersionData(const Data& data, LoaderEra era, const HostFacts& facts)
	{
		const auto runtime = facts.runtime.Pack();
		const bool addressLibrary = (data.versionIndependence & Data::kAddressLibraryPostAE) != 0;
		const bool signatures = (data.versionIndependence & Data::kSignatures) != 0;
		if (data.dataVersion == 0)
			return "disabled, bad version data";
		if (data.pluginName[0] == '\0')
			return "disabled, no name specified";
		if ((data.versionIndependence & ~kKnownIndependence) != 0)
			return "disabled, unsupported version independence method";
		if (addressLibrary) {
			const auto& v = facts.runtime;
			// The last part of the name is a fixed 0 and the runtime's fourth part is not used:
			// 1.6.1170.0 looks for versionlib-1-6-1170-0.bin.
			const auto file = facts.gameDir / "Data" / "SKSE" / "Plugins" /
			                  fmt::format("versionlib-{}-{}-{}-0.bin", v.major, v.minor, v.build);
			// A file that cannot be examined counts as missing instead of throwing.
			std::error_code error;
			if (!std::filesystem::exists(file, error))
				return "disabled, address library needs to be updated";
		}
		// Concerns plug-ins that claim independence by address library or signatures: one of the
		// two structure flags must be set as well. A plug-in that only lists versions skips this
		// rule and is held to its list by the next.
		if (RE::LayoutOf(facts.runtime) == RE::Layout::kPost629 && (addressLibrary || signatures) &&
			(data.versionIndependence & Data::kStructsPost629) == 0 && (data.versionIndependenceEx & Data::kNoStructUse) == 0)
			return "disabled, only compatible with versions earlier than 1.6.629";
		// The list is needed only when neither method of independence is claimed.
		if (!addressLibrary && !signatures && !Lists(data, runtime))
			return "disabled, incompatible with current version of the game";
		if (data.seVersionRequired > facts.skseVersion)
			return "disabled, requires newer script extender";
		// The dense table of 1.7.x is read differently: a plug-in must say it knows it. On Windows
		// a link time after the cut-off also passes; an ELF file carries no link time.
		if (era == LoaderEra::kVersionDataV5 && addressLibrary && (data.versionIndependenceEx & Data::kAddressLibraryV5) == 0 &&
			!Lists(data, runtime))
			return "must be recompiled for new address library";
		return {};
	}
}
