#pragma once
// The record every form begins with. A form type that extends another holds it as its first
// member (never as a C++ base: our compiler lays bases out differently from the game's), so a
// record's address is its form's address, and the casts below are exact.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "RE/F/FormTypes.h"

namespace RE
{
	template <class K, class V>
	struct BSTHashMap;
	class BSFixedString;
	struct BSReadWriteLock;

	class TESForm
	{
	public:
		void* vtable{ nullptr };             // 00
		void* sourceFiles{ nullptr };        // 08
		std::uint32_t formFlags{ 0 };        // 10
		std::uint32_t formID{ 0 };           // 14
		std::uint16_t inGameFormFlags{ 0 };  // 18
		FormType formType{ FormType::None };  // 1A
		std::uint8_t pad1B{ 0 };             // 1B
		std::uint32_t pad1C{ 0 };            // 1C

		[[nodiscard]] TESForm* AsForm() noexcept { return this; }
		[[nodiscard]] const TESForm* AsForm() const noexcept { return this; }
		[[nodiscard]] FormType GetFormType() const noexcept { return formType; }
		[[nodiscard]] std::uint32_t GetFormID() const noexcept { return formID; }
		[[nodiscard]] bool Is(FormType t) const noexcept { return formType == t; }
		// The record of type T that this form is, or null when it is of another type.
		template <class T>
		[[nodiscard]] T* As() noexcept
		{
			return Is(T::kFormType) ? FormRecord<T>(this) : nullptr;
		}
		template <class T>
		[[nodiscard]] const T* As() const noexcept
		{
			return Is(T::kFormType) ? FormRecord<const T>(this) : nullptr;
		}

		// The record that begins with `form`, unchecked.
		template <class T, class F>
		[[nodiscard]] static T* FormRecord(F* form) noexcept
		{
			static_assert(std::is_standard_layout_v<std::remove_const_t<T>>);
			return reinterpret_cast<T*>(form);
		}

		// The game's editor-ID table and the form stored under an editor ID.
		[[nodiscard]] static const BSTHashMap<BSFixedString, TESForm*>* GetAllFormsByEditorID();
		// The game's lock of that table: its writers hold it for writing.
		[[nodiscard]] static BSReadWriteLock* GetAllFormsByEditorIDLock();
	};
	static_assert(sizeof(TESForm) == 0x20);
	static_assert(offsetof(TESForm, formFlags) == 0x10 && offsetof(TESForm, formID) == 0x14);
	static_assert(offsetof(TESForm, formType) == 0x1A);

	// The form a record begins with; null for null.
	template <class T>
	[[nodiscard]] auto* AsForm(T* record) noexcept
	{
		return record ? record->AsForm() : nullptr;
	}
}

// The form operations of a record whose first member is (or begins with) its TESForm.
#define RE_FORM_OPERATIONS                                                                                   \
	[[nodiscard]] ::RE::TESForm* AsForm() noexcept { return reinterpret_cast<::RE::TESForm*>(this); }          \
	[[nodiscard]] const ::RE::TESForm* AsForm() const noexcept                                                 \
	{                                                                                                          \
		return reinterpret_cast<const ::RE::TESForm*>(this);                                                   \
	}                                                                                                          \
	[[nodiscard]] ::RE::FormType GetFormType() const noexcept { return AsForm()->GetFormType(); }              \
	[[nodiscard]] std::uint32_t GetFormID() const noexcept { return AsForm()->GetFormID(); }                   \
	[[nodiscard]] bool Is(::RE::FormType t) const noexcept { return AsForm()->Is(t); }                         \
	template <class AsType>                                                                                    \
	[[nodiscard]] AsType* As() noexcept                                                                        \
	{                                                                                                          \
		return AsForm()->template As<AsType>();                                                                \
	}                                                                                                          \
	template <class AsType>                                                                                    \
	[[nodiscard]] const AsType* As() const noexcept                                                            \
	{                                                                                                          \
		return AsForm()->template As<AsType>();                                                                \
	}
