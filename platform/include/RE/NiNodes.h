#pragma once
// The scene graph: nodes with names, parents, children, hitboxes and world positions.

#include <cstdint>

#include "RE/BSCore.h"
#include "RE/N/NiAVObject.h"
#include "RE/N/NiNode.h"
#include "RE/N/NiTransform.h"

namespace RE
{
	class NiCamera
	{
	public:
		// Projects a world point to fractions of `port`; z is the depth (1 and beyond: behind far).
		static bool WorldPtToScreenPt3(const float (&worldToCam)[4][4], const NiRect<float>& port,
			const NiPoint3& point, float& x, float& y, float& z, float zeroTolerance);
	};
}
