#pragma once
// One state of a camera (first person, third person, ...), counted.

#include <cstddef>
#include <cstdint>

namespace RE
{
	class TESCamera;

	struct TESCameraState
	{
		void* vtable;            // 00
		std::uint32_t refCount;  // 08
		std::uint32_t pad0C;     // 0C
		TESCamera* camera;       // 10
		std::uint32_t id;        // 18: 0 first person
		std::uint32_t pad1C;     // 1C
	};
	static_assert(sizeof(TESCameraState) == 0x20);
	static_assert(offsetof(TESCameraState, id) == 0x18);
}
