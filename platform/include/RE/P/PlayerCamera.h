#pragma once
// The player's camera.

#include <cstddef>
#include <cstdint>

#include "RE/T/TESCameraState.h"

namespace RE
{
	struct PlayerCamera
	{
		[[nodiscard]] static PlayerCamera* GetSingleton();

		std::uint8_t pad000[0x28];                 // 000: the camera's table, inputs and root
		TESCameraState* currentState;              // 028: a counted pointer; the kit only reads it
		std::uint8_t pad030[0x168 - 0x30];         // 030
	};
	static_assert(sizeof(PlayerCamera) == 0x168);
	static_assert(offsetof(PlayerCamera, currentState) == 0x28);
}
