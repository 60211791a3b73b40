#pragma once
// An actor: a reference with a mind, magic and a body. Every member after the reference moves
// by 8 at 1.6.629.

#include <cstddef>
#include <cstdint>

#include "RE/A/AIProcess.h"
#include "RE/A/ActiveEffect.h"
#include "RE/A/ActorValues.h"
#include "RE/B/BSSimpleList.h"
#include "RE/B/bhkCharacterController.h"
#include "RE/RelocateMember.h"
#include "RE/T/TESNPC.h"
#include "RE/T/TESObjectREFR.h"
#include "RE/VTable.h"

namespace RE
{
	class Actor
	{
	public:
		static constexpr auto kFormType = FormType::ActorCharacter;
		enum class FlyState : std::uint32_t
		{
			kNone = 0,
			kTakeOff = 1,
			kCruising = 2,
			kHovering = 3,
			kLanding = 4,
			kPerching = 5,
			kAction = 6,
		};
		static constexpr std::uint32_t kFlyStateMask = 0x1C0000;  // actorState1 bits 18-20
		static constexpr std::uint32_t kFlyStateShift = 18;

		// Sub-objects with tables of their own, and members.
		static constexpr MemberOffset kMagicTarget{ 0x98, 0xA0 };
		static constexpr MemberOffset kActorValueOwner{ 0xB0, 0xB8 };
		static constexpr MemberOffset kActorState1{ 0xC0, 0xC8 };  // ActorState base + 0x08
		static constexpr MemberOffset kCurrentProcess{ 0xF0, 0xF8 };

		// Indices: in the reference's table, the magic target's and the actor value owner's.
		// The game names no "is valid target" operation; CheckValidTarget is the nearest one
		// it does name (whether the other reference may be targeted by this actor), so the
		// shooter's test goes through it.
		static constexpr std::size_t kCheckValidTarget = 0xD6;    // bool (TESObjectREFR&)
		static constexpr std::size_t kGetActiveEffectList = 7;    // MagicTarget: BSSimpleList<ActiveEffect*>* ()
		static constexpr std::size_t kGetBaseActorValue = 3;      // ActorValueOwner: float (ActorValue) const

		TESObjectREFR reference;  // 00

		RE_REFERENCE_OPERATIONS

		[[nodiscard]] void* AsMagicTarget(Layout layout = RunningLayout()) noexcept
		{
			return &RelocateMember<std::byte>(this, kMagicTarget, layout);
		}
		[[nodiscard]] void* AsActorValueOwner(Layout layout = RunningLayout()) noexcept
		{
			return &RelocateMember<std::byte>(this, kActorValueOwner, layout);
		}
		[[nodiscard]] std::uint32_t& actorState1(Layout layout = RunningLayout()) noexcept
		{
			return RelocateMember<std::uint32_t>(this, kActorState1, layout);
		}
		[[nodiscard]] std::uint32_t actorState1(Layout layout = RunningLayout()) const noexcept
		{
			return RelocateMember<std::uint32_t>(this, kActorState1, layout);
		}
		[[nodiscard]] AIProcess*& currentProcess(Layout layout = RunningLayout()) noexcept
		{
			return RelocateMember<AIProcess*>(this, kCurrentProcess, layout);
		}
		[[nodiscard]] AIProcess* currentProcess(Layout layout = RunningLayout()) const noexcept
		{
			return RelocateMember<AIProcess*>(this, kCurrentProcess, layout);
		}

		[[nodiscard]] TESNPC* GetActorBase() const noexcept
		{
			auto* base = reference.baseObject;
			return base ? base->As<TESNPC>() : nullptr;
		}
		[[nodiscard]] TESRace* GetRace() const noexcept
		{
			auto* npc = GetActorBase();
			return npc ? npc->GetRace() : nullptr;
		}
		[[nodiscard]] FlyState GetFlyState(Layout layout = RunningLayout()) const noexcept
		{
			return static_cast<FlyState>((actorState1(layout) & kFlyStateMask) >> kFlyStateShift);
		}
		// Through the process, its middle-high data and the controller it holds; null on any gap.
		[[nodiscard]] bhkCharacterController* GetCharController(Layout layout = RunningLayout()) const noexcept
		{
			const auto* process = currentProcess(layout);
			const auto* middleHigh = process ? process->middleHigh : nullptr;
			return middleHigh ? middleHigh->charController : nullptr;
		}

		[[nodiscard]] BSSimpleList<ActiveEffect*>* GetActiveEffectList() const
		{
			return detail::CallVirtual<BSSimpleList<ActiveEffect*>*>(
				const_cast<Actor*>(this)->AsMagicTarget(), kGetActiveEffectList);
		}
		[[nodiscard]] bool IsValidTarget(TESObjectREFR* other) const
		{
			return other && detail::CallVirtual<bool>(this, kCheckValidTarget, other);
		}
		[[nodiscard]] bool IsValidTarget(Actor* other) const { return IsValidTarget(other ? other->AsReference() : nullptr); }
		[[nodiscard]] float GetBaseActorValue(ActorValue av) const
		{
			return detail::CallVirtual<float>(const_cast<Actor*>(this)->AsActorValueOwner(), kGetBaseActorValue, av);
		}
	};
	static_assert(std::is_standard_layout_v<Actor> && offsetof(Actor, reference) == 0);
	// The actor's parts follow the reference (whose size moves at 1.6.629) in this order.
	static_assert(Actor::kMagicTarget.pre629 == TESObjectREFR::kSize.pre629);
	static_assert(Actor::kMagicTarget.post629 == TESObjectREFR::kSize.post629);
	static_assert(AllMoveBy({ Actor::kMagicTarget, Actor::kActorValueOwner, Actor::kActorState1, Actor::kCurrentProcess }, 8));
}
