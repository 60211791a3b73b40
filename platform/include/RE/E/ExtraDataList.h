#pragma once
// A reference's extra data: a list, and a bit per type that says whether the list holds one.
// A table comes first from 1.6.629 on, so every member moves by 8 there. The game changes the
// list under its lock, so the tests below read it under the same lock, as the game's own do.

#include <cstdint>

#include "RE/B/BSExtraData.h"
#include "RE/B/BSReadWriteLock.h"
#include "RE/RelocateMember.h"

namespace RE
{
	class ExtraDataList
	{
	public:
		// One bit per type: bits[type >> 3] & (1 << (type % 8)).
		struct PresenceBitfield
		{
			static constexpr std::uint32_t kBytes = 0x17;
			std::uint8_t bits[0x18]{};  // 00
		};

		static constexpr MemberOffset kData{ 0x00, 0x08 };
		static constexpr MemberOffset kPresence{ 0x08, 0x10 };
		static constexpr MemberOffset kLock{ 0x10, 0x18 };
		static constexpr MemberOffset kSize{ 0x18, 0x20 };

		std::uint8_t storage[0x18]{};  // 00: the 1.5.97 extent; 1.6.629 and later hold 8 bytes more

		[[nodiscard]] BSExtraData*& data(Layout layout = RunningLayout()) noexcept
		{
			return RelocateMember<BSExtraData*>(this, kData, layout);
		}
		[[nodiscard]] BSExtraData* data(Layout layout = RunningLayout()) const noexcept
		{
			return RelocateMember<BSExtraData*>(this, kData, layout);
		}
		[[nodiscard]] PresenceBitfield*& presence(Layout layout = RunningLayout()) noexcept
		{
			return RelocateMember<PresenceBitfield*>(this, kPresence, layout);
		}
		[[nodiscard]] const PresenceBitfield* presence(Layout layout = RunningLayout()) const noexcept
		{
			return RelocateMember<PresenceBitfield*>(this, kPresence, layout);
		}

		[[nodiscard]] BSReadWriteLock* lock(Layout layout = RunningLayout()) const noexcept
		{
			return &const_cast<BSReadWriteLock&>(RelocateMember<BSReadWriteLock>(this, kLock, layout));
		}

		// Either type present, under one taking of the lock: the game's own test, the presence
		// bits, not a walk of the list.
		[[nodiscard]] bool HasEitherType(ExtraDataType a, ExtraDataType b, Layout layout = RunningLayout()) const
		{
			const BSReadLockGuard guard{ lock(layout) };
			return Present(a, layout) || Present(b, layout);
		}

		// The first item of `type`, or null.
		[[nodiscard]] BSExtraData* GetByType(ExtraDataType type, Layout layout = RunningLayout()) const
		{
			const BSReadLockGuard guard{ lock(layout) };
			if (!Present(type, layout))
				return nullptr;
			for (auto* item = data(layout); item; item = item->next)
				if (item->GetType() == type)
					return item;
			return nullptr;
		}

	private:
		[[nodiscard]] bool Present(ExtraDataType type, Layout layout) const noexcept
		{
			const auto* bits = presence(layout);
			const auto value = static_cast<std::uint32_t>(type);
			const auto index = value >> 3;
			return bits && index < PresenceBitfield::kBytes && (bits->bits[index] & (1U << (value % 8))) != 0;
		}
	};
	static_assert(sizeof(ExtraDataList) == 0x18 && sizeof(ExtraDataList::PresenceBitfield) == 0x18);
	// The list, its presence bits and its lock follow each other, 8 bytes later from 1.6.629 on.
	static_assert(ExtraDataList::kPresence.pre629 == ExtraDataList::kData.pre629 + 8);
	static_assert(ExtraDataList::kLock.pre629 == ExtraDataList::kPresence.pre629 + 8);
	static_assert(AllMoveBy({ ExtraDataList::kData, ExtraDataList::kPresence, ExtraDataList::kLock, ExtraDataList::kSize }, 8));
	static_assert(ExtraDataList::kLock.pre629 + sizeof(BSReadWriteLock) == ExtraDataList::kSize.pre629);
	static_assert(ExtraDataList::kLock.post629 + sizeof(BSReadWriteLock) == ExtraDataList::kSize.post629);
}
