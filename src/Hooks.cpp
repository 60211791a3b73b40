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
#include "SKSE/API.h"
#include "SKSE/Log.h"
#include "SKSE/Patch.h"
#include "SKSE/SafeWrite.h"
#include "SKSE/Trampoline.h"
#include "Tarsivel.h"

namespace Hooks
{
	HitDataFunction HitDataTarget = nullptr;

	namespace
	{
		constexpr std::size_t kVirtualCallSize = 6;

		// The function a rel32 call at `site` reaches.
		[[nodiscard]] std::uintptr_t CallTarget(std::uintptr_t site) noexcept
		{
			return SKSE::Rel32Target(site, reinterpret_cast<const std::uint8_t*>(site));
		}

		bool ReadElsewhere(std::uint64_t address, std::span<std::uint8_t> out) noexcept
		{
			return SKSE::ReadExecutable(static_cast<std::uintptr_t>(address), out);
		}

		// The running game's code sections, read in place.
		struct LiveCode
		{
			std::array<CodeBytes, 8> sections{};
			GameCode code;

			LiveCode()
			{
				const auto module = REL::Module::get().code();
				const auto count = std::min(module.size(), sections.size());
				for (std::size_t i = 0; i < count; ++i)
					sections[i] = { module[i].address,
						{ reinterpret_cast<const std::uint8_t*>(module[i].address), module[i].size } };
				code = { { sections.data(), count }, &ReadElsewhere };
			}
		};

		// A call site's callee, when the address library names it.
		[[nodiscard]] std::uint64_t CalleeOf(const SiteLocation& location)
		{
			return location.callee != 0 && REL::IDDatabase::get().contains(location.callee) ? REL::ID{ location.callee }.address() : 0;
		}

		// Where a search of the function may stop: the next entry of the address library above
		// it, and never more than kMaxSearch bytes on.
		[[nodiscard]] std::uint64_t SearchEnd(const SiteLocation& location, std::uintptr_t function)
		{
			const auto& database = REL::IDDatabase::get();
			const auto offset = database.offset(location.id);
			const auto next = database.NextOffsetAbove(offset);
			return function + std::min<std::uint64_t>(next ? *next - offset : kMaxSearch, kMaxSearch);
		}

		SiteMismatch Refusal(const HookSite& site, const SiteLocation& location, const GameCode& code, std::uintptr_t function,
			const SiteQuery& query, const SiteOutcome& outcome, const REL::GameVersion& version)
		{
			SiteMismatch mismatch{ site.name, location.id, location.offset, version };
			const auto bytes = code.At(function + location.offset, query.expected.size);
			std::copy(bytes.begin(), bytes.end(), mismatch.found.begin());
			mismatch.foundSize = bytes.size();
			mismatch.fault = outcome.fault;
			mismatch.confirmed = location.confirmed;
			mismatch.searched = outcome.searched;
			mismatch.candidates = outcome.candidates;
			mismatch.calleeUnknown = !location.confirmed && query.expected.call && query.callee == 0;
			return mismatch;
		}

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

		void Write(const HookSite& site, const FoundSite& found, const REL::GameVersion& version)
		{
			auto& trampoline = SKSE::GetTrampoline();
			switch (site.write) {
			case SiteWrite::kDamageStub:
				DamageHook::Install(found.address, version);
				return;
			case SiteWrite::kCall:
				SKSE::AllocTrampoline(SKSE::kAbsoluteJumpSlotSize);
				site.keep(CallTarget(found.address));
				trampoline.write_call<5>(found.address, site.handler());
				return;
			case SiteWrite::kVirtualCall:
				// The handler makes the virtual call itself; the sixth byte is never executed.
				SKSE::safe_fill(found.address, 0x90, kVirtualCallSize);
				SKSE::AllocTrampoline(SKSE::kAbsoluteJumpSlotSize);
				trampoline.write_call<5>(found.address, site.handler());
				return;
			}
		}
	}

	std::string Describe(const SiteMismatch& mismatch)
	{
		auto line = fmt::format("The {} site (id {} + {}) does not hold the expected bytes on runtime {}: {}", mismatch.site,
			mismatch.id, mismatch.offset, mismatch.runtime.Joined('.'), FaultText(mismatch.fault));
		if (mismatch.foundSize != 0)
			line += fmt::format(" ({:02X})", fmt::join(mismatch.found.begin(), mismatch.found.begin() + static_cast<std::ptrdiff_t>(mismatch.foundSize), " "));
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

	CheckResult Check(const REL::GameVersion& version)
	{
		const LiveCode live;
		const auto column = static_cast<std::size_t>(SiteColumnOf(version));
		CheckResult result;
		for (std::size_t i = 0; i < kSites.size(); ++i) {
			const auto& site = kSites[i];
			const auto& location = site.columns[column];
			const auto function = REL::ID{ location.id }.address();
			SiteQuery query{ function, location.offset, site.instruction(version), CalleeOf(location), 0 };
			auto outcome = LocateSite(live.code, query);
			// The window is worked out only when a search is due: it takes a pass over the library.
			if (!outcome.Found() && !location.confirmed) {
				query.searchEnd = SearchEnd(location, function);
				outcome = LocateSite(live.code, query);
			}
			if (!outcome.Found()) {
				result.mismatch = Refusal(site, location, live.code, function, query, outcome, version);
				return result;
			}
			result.sites[i] = { static_cast<std::uintptr_t>(outcome.address), static_cast<std::size_t>(outcome.address - function),
				outcome.searched };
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
			if (result.sites[i].searched)
				SKSE::log::info("the {} site of runtime {} is at id {} + {} (table: {})", kSites[i].name, version.Joined('.'),
					location.id, result.sites[i].offset, location.offset);
		}
		if (result.mismatch) {
			SKSE::log::critical("Opcode at injection site not matched. Aborting...");
			SKSE::log::critical("{}", Describe(*result.mismatch));
			return result;
		}

		for (std::size_t i = 0; i < kSites.size(); ++i)
			Write(kSites[i], result.sites[i], version);
		SKSE::log::info("Tarsivel loaded.");
		return result;
	}

	std::uintptr_t GAME_ABI ProjectileImpactHook(RE::Projectile* projectile)
	{
		try {
			if (auto* impact = projectile->impacts().front()) {
				if (impact->collidee) {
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
		return ProcessHit(aggressor.get(), target.get(), HitDataTarget, context, hit);
	}
}
