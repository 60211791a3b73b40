#pragma once
// Condition lists, as the game lays them out, and their evaluation by the game.

#include <cstddef>
#include <cstdint>

namespace RE
{
	class TESObjectREFR;
	class TESGlobal;

	// One condition: a function of the subject (or another reference) compared with a value.
	struct CONDITION_ITEM_DATA
	{
		enum class OpCode : std::uint8_t
		{
			kEqualTo = 0,
			kNotEqualTo = 1,
			kGreaterThan = 2,
			kGreaterThanOrEqualTo = 3,
			kLessThan = 4,
			kLessThanOrEqualTo = 5,
		};
		enum class RunOn : std::uint8_t
		{
			kSubject = 0,
			kTarget = 1,
			kReference = 2,
		};
		// The low bits of `flags`; the top three hold the operator.
		enum Flag : std::uint8_t
		{
			kOr = 1U << 0,
			kUsesAliases = 1U << 1,
			kGlobal = 1U << 2,
			kUsePackData = 1U << 3,
			kSwapTarget = 1U << 4,
		};
		static constexpr unsigned kOpCodeShift = 5;

		union
		{
			float f;
			TESGlobal* g;  // when kGlobal is set
		} comparisonValue;          // 00
		std::uint32_t runOnRef;     // 08: a reference handle; 0 for none
		std::uint32_t dataID;       // 0C
		std::uint16_t function;     // 10
		std::uint8_t pad12[6];      // 12
		void* params[2];            // 18
		std::uint8_t flags;         // 28
		RunOn object;               // 29
		std::uint8_t pad2A[6];      // 2A

		[[nodiscard]] OpCode GetOpCode() const noexcept { return static_cast<OpCode>(flags >> kOpCodeShift); }
		void SetOpCode(OpCode op) noexcept
		{
			flags = static_cast<std::uint8_t>((flags & ((1U << kOpCodeShift) - 1)) |
											  (static_cast<unsigned>(op) << kOpCodeShift));
		}
	};
	static_assert(sizeof(CONDITION_ITEM_DATA) == 0x30);
	static_assert(offsetof(CONDITION_ITEM_DATA, runOnRef) == 0x08);
	static_assert(offsetof(CONDITION_ITEM_DATA, function) == 0x10);
	static_assert(offsetof(CONDITION_ITEM_DATA, params) == 0x18);
	static_assert(offsetof(CONDITION_ITEM_DATA, flags) == 0x28);
	static_assert(offsetof(CONDITION_ITEM_DATA, object) == 0x29);

	struct TESConditionItem
	{
		TESConditionItem* next;    // 00
		CONDITION_ITEM_DATA data;  // 08
	};
	static_assert(sizeof(TESConditionItem) == 0x38);
	static_assert(offsetof(TESConditionItem, data) == 0x08);

	class TESCondition
	{
	public:
		// The game evaluates the list with `subject` as the action reference.
		[[nodiscard]] bool IsTrue(TESObjectREFR* subject, TESObjectREFR* target) const;

		TESConditionItem* head{ nullptr };  // 00
	};
	static_assert(sizeof(TESCondition) == 0x08);
}
