#pragma once
// The scene graph: nodes with names, parents, children, hitboxes and world positions.

#include <cstdint>

#include "RE/BSCore.h"

namespace RE
{
	class NiNode;

	struct NiTransform
	{
		float rotate[3][3]{ { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
		NiPoint3 translate;
		float scale{ 1.0F };
	};

	struct bhkNiCollisionObject
	{
		void* body{ nullptr };
	};

	class NiAVObject
	{
	public:
		enum class Kind : std::uint8_t
		{
			kLeaf = 0,
			kNode = 1,
		};

		void** vtable{ nullptr };
		BSRefCount refCount;
		Kind kind{ Kind::kLeaf };
		std::uint8_t pad0D[3]{};
		BSFixedString name;
		NiNode* parent{ nullptr };
		bhkNiCollisionObject* collisionObject{ nullptr };
		NiTransform local;
		NiTransform world;

		[[nodiscard]] const char* GetName() const noexcept { return name.c_str(); }
		[[nodiscard]] NiNode* AsNode() noexcept;
		[[nodiscard]] const NiNode* AsNode() const noexcept;
		void IncRef() noexcept { refCount.IncRef(); }
		void DecRef() noexcept { refCount.DecRef(); }
	};

	class NiNode : public NiAVObject
	{
	public:
		// Slots may be null; a child may be a leaf rather than a node.
		NiAVObject** children{ nullptr };
		std::uint16_t capacity{ 0 };
		std::uint16_t size{ 0 };
		std::uint32_t pad{ 0 };

		[[nodiscard]] NiAVObject* const* begin() const noexcept { return children; }
		[[nodiscard]] NiAVObject* const* end() const noexcept { return children + size; }
	};

	inline NiNode* NiAVObject::AsNode() noexcept
	{
		return kind == Kind::kNode ? static_cast<NiNode*>(this) : nullptr;
	}
	inline const NiNode* NiAVObject::AsNode() const noexcept
	{
		return kind == Kind::kNode ? static_cast<const NiNode*>(this) : nullptr;
	}

	class NiCamera
	{
	public:
		// Projects a world point to fractions of `port`; z is the depth (1 and beyond: behind far).
		static bool WorldPtToScreenPt3(const float (&worldToCam)[4][4], const NiRect<float>& port,
			const NiPoint3& point, float& x, float& y, float& z, float zeroTolerance);
	};
}
