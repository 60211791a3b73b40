#pragma once
// An actor's AI process, as far as the way to its character controller.

#include <cstddef>
#include <cstdint>

#include "RE/B/bhkCharacterController.h"

namespace RE
{
	class MiddleHighProcessData
	{
	public:
		std::uint8_t pad000[0x250]{};                     // 000
		bhkCharacterController* charController{ nullptr };  // 250: a NiPointer; read without a count
		// The rest is not read here.
	};
	static_assert(offsetof(MiddleHighProcessData, charController) == 0x250);

	class AIProcess
	{
	public:
		void* pad00{ nullptr };                         // 00
		MiddleHighProcessData* middleHigh{ nullptr };   // 08
		// The rest is not read here.
	};
	static_assert(offsetof(AIProcess, middleHigh) == 0x08);
}
