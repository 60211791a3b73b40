/*
 * Gives typed access to projectile records whose members sit at different offsets in different
 * game versions. An accessor takes a layout, by default the running game's, picks one of the
 * member's two offsets and reads at that distance from the record's start. The three records nest,
 * each holding the one it extends as its first member, so one address serves for all of them and
 * AsMissile only has to check the form type and recast. The assertions tie the offset tables
 * together at compile time.
 */
#pragma once
// A projectile in flight or at rest. Every member after the reference moves by 8 at 1.6.629.

#include <cstddef>
#include <cstdint>

#include "RE/B/BSSimpleList.h"
#include "RE/I/ImpactData.h"
#include "RE/RelocateMember.h"
#include "RE/T/TESAmmo.h"
#include "RE/T/TESObjectREFR.h"
#include "RE/T/TESObjectWEAP.h"

namespace RE
{
	class MissileProjectile;

	class Projectile
	{
	public:
		using ImpactData = RE::ImpactData;

		// The operation the game's impact code calls through byte 0x5C0 of the table.
		static constexpr std::size_t kGetKillOnCollision = 0xB8;  // bool ()
		static constexpr std::ptrdiff_t kImpactVirtualOffset = 0x5C0;
		// A table slot is 8 bytes wide, so index 0xB8 (184) lies at byte 184 * 8 = 1472 = 0x5C0.
		static_assert(kGetKillOnCollision * sizeof(void*) == kImpactVirtualOffset);

		static constexpr std::uint32_t kNoDamageOutsideCombat = 1U << 17;

		// In each pair the first offset is for runtimes below 1.6.629, the second for that version
		// and later.
		static constexpr MemberOffset kImpacts{ 0x98, 0xA0 };
		static constexpr MemberOffset kLinearVelocity{ 0xFC, 0x104 };
		static constexpr MemberOffset kShooter{ 0x120, 0x128 };
		static constexpr MemberOffset kLivingTime{ 0x194, 0x19C };
		static constexpr MemberOffset kWeaponSource{ 0x1B0, 0x1B8 };
		static constexpr MemberOffset kAmmoSource{ 0x1B8, 0x1C0 };
		static constexpr MemberOffset kDistanceMoved{ 0x1C0, 0x1C8 };
		static constexpr MemberOffset kFlags{ 0x1CC, 0x1D4 };
		// Not a member but the end of the record, where a missile's own members begin.
		static constexpr MemberOffset kSize{ 0x1D8, 0x1E0 };

		// Later members are reached by offset and not declared, so sizeof does not give the
		// record's size and a copy by value would leave them behind.
		TESObjectREFR reference;  // 00

		RE_REFERENCE_OPERATIONS

#define RE_PROJECTILE_MEMBER(type, name, offset)                                                 \
	[[nodiscard]] type& name(Layout layout = RunningLayout()) noexcept                             \
	{                                                                                              \
		return RelocateMember<type>(this, offset, layout);                                         \
	}                                                                                              \
	[[nodiscard]] type const& name(Layout layout = RunningLayout()) const noexcept                 \
	{                                                                                              \
		return RelocateMember<type>(this, offset, layout);                                         \
	}
		RE_PROJECTILE_MEMBER(BSSimpleList<ImpactData*>, impacts, kImpacts)
		RE_PROJECTILE_MEMBER(NiPoint3, linearVelocity, kLinearVelocity)
		RE_PROJECTILE_MEMBER(ObjectRefHandle, shooter, kShooter)
		RE_PROJECTILE_MEMBER(float, livingTime, kLivingTime)
		RE_PROJECTILE_MEMBER(TESObjectWEAP*, weaponSource, kWeaponSource)
		RE_PROJECTILE_MEMBER(TESAmmo*, ammoSource, kAmmoSource)
		RE_PROJECTILE_MEMBER(float, distanceMoved, kDistanceMoved)
		RE_PROJECTILE_MEMBER(std::uint32_t, flags, kFlags)
#undef RE_PROJECTILE_MEMBER

		// Missiles and arrows (an arrow is a missile); null for other projectiles.
		[[nodiscard]] MissileProjectile* AsMissile() noexcept;
		[[nodiscard]] const MissileProjectile* AsMissile() const noexcept;
	};
	static_assert(std::is_standard_layout_v<Projectile> && offsetof(Projectile, reference) == 0);

	class MissileProjectile
	{
	public:
		// As<MissileProjectile>() compares with this one type and so gives null for an arrow;
		// AsMissile accepts both.
		static constexpr auto kFormType = FormType::ProjectileMissile;
		static constexpr MemberOffset kImpactResult{ 0x1D8, 0x1E0 };
		static constexpr MemberOffset kSize{ 0x1E0, 0x1E8 };

		Projectile projectile;  // 00

		RE_REFERENCE_OPERATIONS

		[[nodiscard]] ImpactResult& impactResult(Layout layout = RunningLayout()) noexcept
		{
			return RelocateMember<ImpactResult>(this, kImpactResult, layout);
		}
		// Returns a copy, unlike the overload above, whose reference writes through to the record.
		[[nodiscard]] ImpactResult impactResult(Layout layout = RunningLayout()) const noexcept
		{
			return RelocateMember<ImpactResult>(this, kImpactResult, layout);
		}
	};
	static_assert(std::is_standard_layout_v<MissileProjectile>);

	class ArrowProjectile
	{
	public:
		static constexpr auto kFormType = FormType::ProjectileArrow;
		static constexpr MemberOffset kEnchantItem{ 0x1E0, 0x1E8 };
		static constexpr MemberOffset kPoison{ 0x1E8, 0x1F0 };
		static constexpr MemberOffset kSize{ 0x1F0, 0x1F8 };

		MissileProjectile missile;  // 00

		RE_REFERENCE_OPERATIONS
	};
	static_assert(std::is_standard_layout_v<ArrowProjectile>);

	// An offset mistyped in one column fails here: for kFlags, 0x1D4 - 0x1CC = 8.
	static_assert(AllMoveBy({ Projectile::kImpacts, Projectile::kLinearVelocity, Projectile::kShooter,
		                        Projectile::kLivingTime, Projectile::kWeaponSource, Projectile::kAmmoSource,
		                        Projectile::kDistanceMoved, Projectile::kFlags, Projectile::kSize,
		                        MissileProjectile::kImpactResult, MissileProjectile::kSize, ArrowProjectile::kEnchantItem,
		                        ArrowProjectile::kPoison, ArrowProjectile::kSize },
		8));
	// Each record continues where the one it extends ends, on both sides of 1.6.629.
	static_assert(Projectile::kImpacts.pre629 == TESObjectREFR::kSize.pre629);
	static_assert(Projectile::kImpacts.post629 == TESObjectREFR::kSize.post629);
	static_assert(MissileProjectile::kImpactResult.pre629 == Projectile::kSize.pre629);
	static_assert(MissileProjectile::kImpactResult.post629 == Projectile::kSize.post629);
	static_assert(ArrowProjectile::kEnchantItem.pre629 == MissileProjectile::kSize.pre629);
	static_assert(ArrowProjectile::kEnchantItem.post629 == MissileProjectile::kSize.post629);
	// The arrow adds two 8-byte members: before 1.6.629 they start at 0x1E0 and 0x1E8, and the
	// record ends at 0x1F0.
	static_assert(ArrowProjectile::kPoison.pre629 + 8 == ArrowProjectile::kSize.pre629);
	static_assert(ArrowProjectile::kPoison.post629 + 8 == ArrowProjectile::kSize.post629);

	inline MissileProjectile* Projectile::AsMissile() noexcept
	{
		// Is() matches one exact form type, so arrows must be named beside missiles. The cast
		// keeps the address, since both records begin with the same projectile.
		return Is(FormType::ProjectileMissile) || Is(FormType::ProjectileArrow) ?
		           reinterpret_cast<MissileProjectile*>(this) :
		           nullptr;
	}
	inline const MissileProjectile* Projectile::AsMissile() const noexcept
	{
		// Casting const away is harmless here: the other overload only reads the form type, and
		// the result is const again on return.
		return const_cast<Projectile*>(this)->AsMissile();
	}
}
