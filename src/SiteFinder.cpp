// One hook site found over plain code and the address library's answers.
#include "SiteFinder.h"

#include <algorithm>

namespace Hooks
{
	namespace
	{
		// Where a search of the function may stop: the next entry of the address library above
		// it, and never more than kMaxSearch bytes on.
		[[nodiscard]] std::uint64_t SearchEnd(std::uint64_t offset, std::uint64_t function, const SiteAddresses& addresses)
		{
			const auto next = addresses.NextOffsetAbove(offset);
			return function + std::min<std::uint64_t>(next ? *next - offset : kMaxSearch, kMaxSearch);
		}
	}

	SiteFinding FindSite(const HookSite& site, const REL::GameVersion& version, const GameCode& code, std::uint64_t base,
		const SiteAddresses& addresses)
	{
		SiteFinding finding;
		finding.location = site.columns[static_cast<std::size_t>(SiteColumnOf(version))];
		const auto& location = finding.location;
		const auto offset = addresses.Offset(location.id);
		if (!offset)
			return finding;
		finding.functionKnown = true;
		finding.function = base + *offset;
		// A call site's callee, when the address library names it.
		const auto callee = location.callee != 0 ? addresses.Offset(location.callee) : std::nullopt;
		finding.query = { finding.function, location.offset, site.instruction(version), callee ? base + *callee : 0, 0 };
		finding.outcome = LocateSite(code, finding.query);
		// The window is worked out only when a search is due: it takes a pass over the library.
		if (!finding.outcome.Found() && !location.confirmed) {
			finding.query.searchEnd = SearchEnd(*offset, finding.function, addresses);
			finding.outcome = LocateSite(code, finding.query);
		}
		return finding;
	}

	SiteMismatch MismatchOf(const HookSite& site, const SiteFinding& finding, const GameCode& code, const REL::GameVersion& version)
	{
		const auto& location = finding.location;
		SiteMismatch mismatch{ site.name, location.id, location.offset, version };
		const auto bytes = code.At(finding.function + location.offset, finding.query.expected.size);
		std::copy(bytes.begin(), bytes.end(), mismatch.found.begin());
		mismatch.foundSize = bytes.size();
		mismatch.fault = finding.outcome.fault;
		mismatch.confirmed = location.confirmed;
		mismatch.searched = finding.outcome.searched;
		mismatch.candidates = finding.outcome.candidates;
		mismatch.calleeUnknown = !location.confirmed && finding.query.expected.call && finding.query.callee == 0;
		return mismatch;
	}
}
