#pragma once
// Typed reading of JSON values for the scenario reader: each getter checks the value's type
// and reports a mistake with the value's path and line, then reading goes on, so that one
// pass finds every mistake.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "JsonLines.h"
#include "scenario/Read.h"

namespace scenario::detail
{
	using Json = nlohmann::json;

	class Reader
	{
	public:
		Reader(const LinedJson& doc, std::vector<InputError>& errors) : _doc(doc), _errors(errors) {}

		// "<path>: <message>" at the path's line.
		void Error(const std::string& path, const std::string& message);

		// Checks that `value` is an object whose keys are all in `allowed`.
		bool Object(const Json& value, const std::string& path, std::span<const std::string_view> allowed);
		bool Object(const Json& value, const std::string& path, std::initializer_list<std::string_view> allowed)
		{
			return Object(value, path, std::span<const std::string_view>(allowed.begin(), allowed.size()));
		}
		// Checks that `value` is an array.
		bool Array(const Json& value, const std::string& path);
		// A key that must be present.
		bool Require(const Json& object, const std::string& path, std::string_view key);

		// Each sets `out` when the key is present with a value of the right type, reports a
		// value of another type, and leaves `out` alone when the key is absent. True: set.
		bool Get(const Json& object, const std::string& path, std::string_view key, std::string& out);
		bool Get(const Json& object, const std::string& path, std::string_view key, float& out);
		// Any finite number, for a value that is checked before it becomes the game's float.
		bool Get(const Json& object, const std::string& path, std::string_view key, double& out);
		bool Get(const Json& object, const std::string& path, std::string_view key, bool& out);
		bool Get(const Json& object, const std::string& path, std::string_view key, std::uint32_t& out);
		bool Get(const Json& object, const std::string& path, std::string_view key, std::int32_t& out);
		bool Get(const Json& object, const std::string& path, std::string_view key, Vec3& out);
		bool Get(const Json& object, const std::string& path, std::string_view key, std::vector<std::string>& out);
		// A text that must be one of `choices`; its index.
		bool Choice(const Json& object, const std::string& path, std::string_view key,
			std::span<const std::string_view> choices, std::size_t& out);
		bool Choice(const Json& object, const std::string& path, std::string_view key,
			std::initializer_list<std::string_view> choices, std::size_t& out)
		{
			return Choice(object, path, key, std::span<const std::string_view>(choices.begin(), choices.size()), out);
		}

		[[nodiscard]] bool Has(const Json& object, std::string_view key) const;
		[[nodiscard]] const LinedJson& Doc() const noexcept { return _doc; }
		[[nodiscard]] std::size_t ErrorCount() const noexcept { return _errors.size() + _unlisted; }
		// Mistakes found beyond kMaxListedMistakes, counted but not kept.
		[[nodiscard]] std::size_t Unlisted() const noexcept { return _unlisted; }

	private:
		// "a number", "a text" ...: what the value is, for messages.
		static std::string Kind(const Json& value);
		void WrongType(const Json& value, const std::string& path, std::string_view expected);

		const LinedJson& _doc;
		std::vector<InputError>& _errors;
		std::size_t _unlisted{ 0 };
	};

	// "a, b and c".
	[[nodiscard]] std::string JoinNames(const std::vector<std::string>& names);
}
