// The injection sites: each found and checked in full, then the four writes in order; and the
// projectile handler.
#include "Hooks.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "DamageHook.h"
#include "HookSites.h"
#include "SiteFinder.h"
#include "SKSE/API.h"
#include "SKSE/Log.h"
#include "SKSE/Patch.h"
#include "SKSE/SafeWrite.h"
#include "SKSE/Trampoline.h"
#include "Tarsivel.h"

namespace Hooks
{
	// Null until Install writes the hit-data site: that site's keep function stores the displaced
	// call target here, and HitDataHook hands it to ProcessHit with each hit.
	HitDataFunction HitDataTarget = nullptr;

	namespace
	{
		// The length of `call [rax + 0x5C0]`: two opcode bytes and a four-byte displacement, one
		// byte more than the rel32 call that replaces it.
		constexpr std::size_t kVirtualCallSize = 6;

		// The function a rel32 call at `site` reaches.
		[[nodiscard]] std::uintptr_t CallTarget(std::uintptr_t site) noexcept
		{
			// A rel32 call counts from the end of its five bytes: at 0x1000 with displacement 0x20
			// it reaches 0x1025. The answer is the game's function only while the site is
			// unpatched.
			return SKSE::Rel32Target(site, reinterpret_cast<const std::uint8_t*>(site));
		}

		bool ReadElsewhere(std::uint64_t address, std::span<std::uint8_t> out) noexcept
		{
			return SKSE::ReadExecutable(static_cast<std::uintptr_t>(address), out);
		}

		// The running game's code sections, read in place.
		struct LiveCode
		{
			// `code` refers to this array by pointer, so a LiveCode must stay where it was built:
			// a copy's `code` would still point into the first object.
			std::array<CodeBytes, 8> sections{};
			GameCode code;

			LiveCode()
			{
				const auto module = REL::Module::get().code();
				// The array is fixed at eight, so sections past the eighth are not listed.
				const auto count = std::min(module.size(), sections.size());
				for (std::size_t i = 0; i < count; ++i)
					sections[i] = { module[i].address,
						{ reinterpret_cast<const std::uint8_t*>(module[i].address), module[i].size } };
				code = { { sections.data(), count }, &ReadElsewhere };
			}
		};

		// The running game's address library: an absent id is its fatal report.
		class LiveAddresses final : public SiteAddresses
		{
		public:
			[[nodiscard]] std::optional<std::uint64_t> Offset(std::uint64_t id) const override
			{
				const auto& database = REL::IDDatabase::get();
				// Asking contains first turns an absent id into an empty answer instead of the
				// fatal report. The two callee ids, 990001 and 990002, depend on this.
				return database.contains(id) ? std::optional<std::uint64_t>{ database.offset(id) } : std::nullopt;
			}
			[[nodiscard]] std::optional<std::uint64_t> NextOffsetAbove(std::uint64_t offset) const override
			{
				const auto next = REL::IDDatabase::get().NextOffsetAbove(static_cast<std::size_t>(offset));
				return next ? std::optional<std::uint64_t>{ *next } : std::nullopt;
			}
		};

		[[nodiscard]] std::string_view FaultText(Fault fault) noexcept
		{
			switch (fault) {
			case Fault::kOutsideCode:
				return "its bytes lie outside the game's code";
			case Fault::kOpcode:
				return "it holds another instruction";
			case Fault::kOperands:
				return "its opcode is right but the rest of the instruction is not";
			case Fault::kCallTarget:
				return "it calls outside the game's code";
			case Fault::kCallee:
				return "it calls another function than the one it is known to call";
			case Fault::kNone:
				break;
			}
			return "it holds the expected instruction";
		}

		// Expects a site that Check has accepted, since nothing is compared again here before the
		// bytes are replaced.
		void Write(const HookSite& site, const FoundSite& found, const REL::GameVersion& version)
		{
			auto& trampoline = SKSE::GetTrampoline();
			switch (site.write) {
			case SiteWrite::kDamageStub:
				DamageHook::Install(found.address, version);
				return;
			case SiteWrite::kCall:
				SKSE::AllocTrampoline(SKSE::kAbsoluteJumpSlotSize);
				// The old target must be read and kept before write_call replaces the
				// displacement; afterwards the site would lead to our own handler, and the kept
				// target would send the game's call back to it.
				site.keep(CallTarget(found.address));
				trampoline.write_call<5>(found.address, site.handler());
				return;
			case SiteWrite::kVirtualCall:
				// The handler makes the virtual call itself; the sixth byte is never executed.
				SKSE::safe_fill(found.address, 0x90, kVirtualCallSize);
				SKSE::AllocTrampoline(SKSE::kAbsoluteJumpSlotSize);
				// Comes after the fill, which covers all six bytes; this call overwrites the first
				// five. It returns to the sixth, the remaining 0x90, a one-byte no-op that leads
				// on to the game's next instruction.
				trampoline.write_call<5>(found.address, site.handler());
				return;
			}
		}
	}

	std::string Describe(const SiteMismatch& mismatch)
	{
		auto line = fmt::format("The {} site (id {} + {}) does not hold the expected bytes on runtime {}: {}", mismatch.site,
			mismatch.id, mismatch.offset, mismatch.runtime.Joined('.'), FaultText(mismatch.fault));
		// `found` has room for eight bytes but only the first foundSize belong to the instruction:
		// a five-byte call prints as, say, (E8 10 20 30 00).
		if (mismatch.foundSize != 0)
			line += fmt::format(" ({:02X})", fmt::join(mismatch.found.begin(), mismatch.found.begin() + static_cast<std::ptrdiff_t>(mismatch.foundSize), " "));
		// At most one of these reasons is added. The confirmed case comes first because such a
		// site is not searched for, so the search fields say nothing about it.
		if (mismatch.confirmed)
			line += "; that offset is confirmed for this runtime, so the game was changed or another plug-in patched it";
		else if (mismatch.calleeUnknown)
			line += "; the function it calls has no known id, so it is not searched for";
		else if (mismatch.searched && mismatch.candidates == 0)
			line += "; its function holds that instruction nowhere else";
		else if (mismatch.searched)
			line += fmt::format("; its function holds that instruction at {} places, so none is taken", mismatch.candidates);
		return line + ".";
	}

	// On a refusal, the entries of `sites` from the refused one onward keep their zero defaults,
	// so they are usable as a full set only when `mismatch` is empty.
	CheckResult Check(const REL::GameVersion& version)
	{
		const LiveCode live;
		const LiveAddresses addresses;
		const auto base = REL::Module::get().base();
		CheckResult result;
		for (std::size_t i = 0; i < kSites.size(); ++i) {
			const auto& site = kSites[i];
			// A site's own function must be in the library: its absence is the fatal report.
			(void)REL::ID{ site.columns[static_cast<std::size_t>(SiteColumnOf(version))].id }.offset();
			const auto finding = FindSite(site, version, live.code, base, addresses);
			if (!finding.Found()) {
				result.mismatch = MismatchOf(site, finding, live.code, version);
				return result;
			}
			// The offset is taken from the address really found, not copied from the table: a
			// function at 0x2000 with its site at 0x2649 gives 1609.
			result.sites[i] = { static_cast<std::uintptr_t>(finding.outcome.address),
				static_cast<std::size_t>(finding.outcome.address - finding.function), finding.outcome.searched };
		}
		return result;
	}

	CheckResult Install(const REL::GameVersion& version)
	{
		auto result = Check(version);
		const auto column = static_cast<std::size_t>(SiteColumnOf(version));
		for (std::size_t i = 0; i < kSites.size(); ++i) {
			// What a player's report must tell us: where the site was found on a runtime whose
			// offsets nobody has confirmed.
			const auto& location = kSites[i].columns[column];
			// Runs before the refusal is handled, so a site located by search is reported even
			// when a later one is refused. Entries Check did not reach have `searched` false and
			// log nothing.
			if (result.sites[i].searched)
				SKSE::log::info("the {} site of runtime {} is at id {} + {} (table: {})", kSites[i].name, version.Joined('.'),
					location.id, result.sites[i].offset, location.offset);
		}
		if (result.mismatch) {
			SKSE::log::critical("Opcode at injection site not matched. Aborting...");
			SKSE::log::critical("{}", Describe(*result.mismatch));
			return result;
		}

		// Starts only once all four sites are accepted, so a refusal cannot leave the game half
		// patched. Both arrays share the table's order, which pairs each site with its address.
		for (std::size_t i = 0; i < kSites.size(); ++i)
			Write(kSites[i], result.sites[i], version);
		SKSE::log::info("Tarsivel loaded.");
		return result;
	}

	std::uintptr_t GAME_ABI ProjectileImpactHook(RE::Projectile* projectile)
	{
		// The caller is game code, so an exception must not leave this function. After one is
		// logged, the game's own operation below still runs and supplies the result.
		try {
			if (auto* impact = projectile->impacts().front()) {
				if (impact->collidee) {
					// The returned pointer is held in `collidee` for the whole call, and a handle
					// that resolves to nothing skips the handler.
					if (const auto collidee = RE::LookupReferenceByHandle(impact->collidee))
						Tarsivel::OnProjectileImpact(projectile, collidee.get(), impact);
				}
			}
		} catch (const std::exception& e) {
			SKSE::log::error("projectile impact: {}", e.what());
		} catch (...) {
			SKSE::log::error("projectile impact: unknown exception");
		}

		// What the site called: the projectile's own operation, through its table.
		return RE::detail::CallVirtual<std::uintptr_t>(projectile, RE::Projectile::kGetKillOnCollision);
	}

	std::uintptr_t GAME_ABI HitDataHook(void* context, RE::HitData* hit)
	{
		// Declared outside the try block so that the references are still held while ProcessHit
		// uses the raw pointers. If the second lookup throws, the aggressor already found is kept
		// and the target stays null.
		RE::NiPointer<RE::TESObjectREFR> aggressor;
		RE::NiPointer<RE::TESObjectREFR> target;
		try {
			if (hit) {
				aggressor = RE::LookupReferenceByHandle(hit->aggressor);
				target = RE::LookupReferenceByHandle(hit->target);
			}
		} catch (...) {
			// Unresolved references match no entry; the game still handles its hit.
		}
		// Reached for a null `hit` too, with both references null. The game's function is passed
		// along as HitDataTarget with its original arguments, and ProcessHit's result goes back to
		// the game.
		return ProcessHit(aggressor.get(), target.get(), HitDataTarget, context, hit);
	}
}
