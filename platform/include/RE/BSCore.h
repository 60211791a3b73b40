#pragma once
// Core value types shared by every game object: pooled strings, lists, arrays,
// points, the editor-ID hash table, and counted pointers.

#include <cstdint>

#include "RE/B/BSFixedString.h"
#include "RE/B/BSSimpleList.h"
#include "RE/B/BSTArray.h"
#include "RE/B/BSTHashMap.h"
#include "RE/N/NiPoint3.h"
#include "RE/N/NiPointer.h"

namespace RE
{
	template <class T>
	struct NiRect
	{
		T left{};
		T right{};
		T top{};
		T bottom{};
	};
}
