#pragma once
// The keyword part of a form: an array of keywords and its count.

#include <cstddef>
#include <cstdint>

#include "RE/B/BGSKeyword.h"

namespace RE
{
	class BGSKeywordForm
	{
	public:
		void* vtable{ nullptr };             // 00
		BGSKeyword** keywords{ nullptr };    // 08
		std::uint32_t numKeywords{ 0 };      // 10
		std::uint32_t pad14{ 0 };            // 14

		template <class F>
		void ForEachKeyword(F&& f) const
		{
			for (std::uint32_t i = 0; i < numKeywords; ++i)
				if (keywords[i])
					f(*keywords[i]);
		}
	};
	static_assert(sizeof(BGSKeywordForm) == 0x18);
	static_assert(offsetof(BGSKeywordForm, keywords) == 0x08 && offsetof(BGSKeywordForm, numKeywords) == 0x10);
}
