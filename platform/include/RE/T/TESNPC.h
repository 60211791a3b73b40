#pragma once
// An actor's base record.

#include <cstddef>
#include <cstdint>

#include "RE/B/BGSKeywordForm.h"
#include "RE/T/TESBoundObject.h"
#include "RE/T/TESFullName.h"
#include "RE/T/TESRace.h"

namespace RE
{
	class TESNPC
	{
	public:
		static constexpr auto kFormType = FormType::NPC;
		enum ActorBaseFlag : std::uint32_t
		{
			kFemale = 1U << 0,
		};

		TESBoundObject boundObject;    // 000
		void* actorBaseDataVtable{ nullptr };  // 030: TESActorBaseData
		std::uint32_t actorBaseFlags{ 0 };     // 038
		std::uint8_t pad03C[0x9C]{};   // 03C
		TESFullName name;              // 0D8
		std::uint8_t pad0E8[0x28]{};   // 0E8
		BGSKeywordForm keywordForm;    // 110
		std::uint8_t pad128[0x28]{};   // 128
		void* raceFormVtable{ nullptr };  // 150: TESRaceForm
		TESRace* race{ nullptr };      // 158
		std::uint8_t pad160[0x90]{};   // 160
		TESNPC* faceNPC{ nullptr };    // 1F0: face template; null at the end of the chain
		std::uint8_t pad1F8[0x70]{};   // 1F8

		RE_FORM_OPERATIONS
		[[nodiscard]] bool IsFemale() const noexcept { return (actorBaseFlags & kFemale) != 0; }
		[[nodiscard]] TESRace* GetRace() const noexcept { return race; }
		// Follows the chain of face templates to its last record.
		[[nodiscard]] TESNPC* GetRootFaceNPC() noexcept
		{
			auto* npc = this;
			while (npc->faceNPC && npc->faceNPC != npc)
				npc = npc->faceNPC;
			return npc;
		}
	};
	static_assert(sizeof(TESNPC) == 0x268);
	static_assert(offsetof(TESNPC, actorBaseFlags) == 0x38 && offsetof(TESNPC, name) == 0xD8);
	static_assert(offsetof(TESNPC, keywordForm) == 0x110 && offsetof(TESNPC, race) == 0x158);
	static_assert(offsetof(TESNPC, faceNPC) == 0x1F0);
}
