// The typed getters of the scenario reader and their messages.
#include "Reader.h"

#include <cmath>
#include <limits>
#include <optional>

namespace scenario::detail
{
	std::string JoinNames(const std::vector<std::string>& names)
	{
		// Keeps a message readable when there is nothing to list.
		if (names.empty())
			return "(none)";
		std::string text;
		for (std::size_t i = 0; i < names.size(); ++i) {
			// The separator goes before every name but the first, and the last one gets " and ":
			// two names give "a and b", with no comma.
			if (i > 0)
				text += i + 1 == names.size() ? " and " : ", ";
			text += names[i];
		}
		return text;
	}

	namespace
	{
		// A JSON number as the game's float; none when the float cannot hold it.
		std::optional<float> FloatOf(const Json& value)
		{
			const auto number = value.get<double>();
			// Tested as a double, before the cast, because converting a value outside float's
			// range is undefined. A NaN would slip through the comparison, hence isfinite.
			if (!std::isfinite(number) || std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max()))
				return std::nullopt;
			return static_cast<float>(number);
		}
	}

	void Reader::Error(const std::string& path, const std::string& message)
	{
		// A file of many mistakes lists the first of them: each names its path, and a long path
		// repeated many times would take memory far beyond the file's own.
		if (_errors.size() >= kMaxListedMistakes) {
			// Still counted, so ErrorCount() stays the true total although the list has stopped
			// growing.
			++_unlisted;
			return;
		}
		// An empty path stands for the root, where a prefix would be a bare colon: a scenario
		// without shots gives just: missing "shots".
		_errors.push_back(InputError{ _doc.LineOf(path), 0, path.empty() ? message : path + ": " + message });
	}

	std::string Reader::Kind(const Json& value)
	{
		switch (value.type()) {
		case Json::value_t::null:
			return "null";
		case Json::value_t::boolean:
			return value.get<bool>() ? "true" : "false";
		case Json::value_t::string:
			// The value is quoted back so that the user can find it in the file.
			return "the text \"" + value.get<std::string>() + "\"";
		case Json::value_t::number_integer:
		case Json::value_t::number_unsigned:
		case Json::value_t::number_float:
			return "the number " + value.dump();
		case Json::value_t::array:
			return "a list";
		case Json::value_t::object:
			return "an object";
		default:
			return "something else";
		}
	}

	void Reader::WrongType(const Json& value, const std::string& path, std::string_view expected)
	{
		// For "weapon": 5 the message reads: expected a text in double quotes, found the number 5.
		Error(path, "expected " + std::string(expected) + ", found " + Kind(value));
	}

	bool Reader::Has(const Json& object, std::string_view key) const
	{
		// False for anything but an object, so the getters can be called on a value of any type. A
		// key holding null counts as present and is then reported as the wrong type.
		return object.is_object() && object.contains(key);
	}

	bool Reader::Object(const Json& value, const std::string& path, std::span<const std::string_view> allowed)
	{
		if (!value.is_object()) {
			WrongType(value, path, "an object { ... }");
			return false;
		}
		// Unknown keys do not change the result: each is reported and true is still returned, so
		// the caller goes on to read the keys it knows.
		for (const auto& [key, member] : value.items()) {
			bool known = false;
			for (const auto name : allowed)
				known = known || key == name;
			if (known)
				continue;
			std::vector<std::string> names;
			for (const auto name : allowed)
				names.emplace_back(name);
			Error(Member(path, key), "unknown key; expected one of " + JoinNames(names));
		}
		return true;
	}

	bool Reader::Array(const Json& value, const std::string& path)
	{
		if (value.is_array())
			return true;
		WrongType(value, path, "a list [ ... ]");
		return false;
	}

	bool Reader::Require(const Json& object, const std::string& path, std::string_view key)
	{
		if (Has(object, key))
			return true;
		// Reported at the object's own path, since a missing key has no line of its own.
		Error(path, "missing \"" + std::string(key) + "\"");
		return false;
	}

	bool Reader::Get(const Json& object, const std::string& path, std::string_view key, std::string& out)
	{
		if (!Has(object, key))
			return false;
		// The pattern of all the getters: absent is a silent false, a wrong type is a reported
		// false, and `out` is written only after the checks.
		const auto& value = object.at(key);
		if (!value.is_string()) {
			WrongType(value, Member(path, key), "a text in double quotes");
			return false;
		}
		out = value.get<std::string>();
		return true;
	}

	bool Reader::Get(const Json& object, const std::string& path, std::string_view key, float& out)
	{
		double number = 0.0;
		// The overload for double reports a wrong type or a number that is not finite, so only the
		// float's range is left to check here.
		if (!Get(object, path, key, number))
			return false;
		// Compared before narrowing, as the cast is undefined beyond float's range. 1e39 is
		// refused here, though the overload for double accepts it.
		if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
			Error(Member(path, key), "the number is too large");
			return false;
		}
		out = static_cast<float>(number);
		return true;
	}

	bool Reader::Get(const Json& object, const std::string& path, std::string_view key, double& out)
	{
		if (!Has(object, key))
			return false;
		const auto& value = object.at(key);
		if (!value.is_number()) {
			WrongType(value, Member(path, key), "a number");
			return false;
		}
		const auto number = value.get<double>();
		if (!std::isfinite(number)) {
			Error(Member(path, key), "the number is too large");
			return false;
		}
		out = number;
		return true;
	}

	bool Reader::Get(const Json& object, const std::string& path, std::string_view key, bool& out)
	{
		if (!Has(object, key))
			return false;
		const auto& value = object.at(key);
		if (!value.is_boolean()) {
			WrongType(value, Member(path, key), "true or false");
			return false;
		}
		out = value.get<bool>();
		return true;
	}

	bool Reader::Get(const Json& object, const std::string& path, std::string_view key, std::uint32_t& out)
	{
		if (!Has(object, key))
			return false;
		const auto& value = object.at(key);
		// is_number_integer is true for signed and unsigned values but not for 3.0, which is
		// stored as a float. It must come first, because get would throw on a text. Reading 64
		// bits lets 4294967296 be seen as too large instead of wrapping to 0; an unsigned value
		// beyond int64 turns negative and is refused as well.
		if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
			value.get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max()) {
			WrongType(value, Member(path, key), "a whole number from 0 to 4294967295");
			return false;
		}
		out = static_cast<std::uint32_t>(value.get<std::int64_t>());
		return true;
	}

	bool Reader::Get(const Json& object, const std::string& path, std::string_view key, std::int32_t& out)
	{
		if (!Has(object, key))
			return false;
		const auto& value = object.at(key);
		if (!value.is_number_integer() || value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
			value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
			WrongType(value, Member(path, key), "a whole number");
			return false;
		}
		out = static_cast<std::int32_t>(value.get<std::int64_t>());
		return true;
	}

	bool Reader::Get(const Json& object, const std::string& path, std::string_view key, Vec3& out)
	{
		if (!Has(object, key))
			return false;
		const auto& value = object.at(key);
		const auto where = Member(path, key);
		// The size is tested before the elements, because indexing a const array past its end is
		// undefined.
		if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
			!value[2].is_number()) {
			WrongType(value, where, "three numbers [x, y, z]");
			return false;
		}
		// Filled apart from `out`, so that [1, 2, 1e39] fails on its third number without leaving
		// the caller half a vector.
		Vec3 read{};
		for (std::size_t i = 0; i < 3; ++i) {
			const auto number = FloatOf(value[i]);
			if (!number) {
				Error(where, "the number " + value[i].dump() + " is too large");
				return false;
			}
			read[i] = *number;
		}
		out = read;
		return true;
	}

	bool Reader::Get(const Json& object, const std::string& path, std::string_view key, std::vector<std::string>& out)
	{
		if (!Has(object, key))
			return false;
		const auto& value = object.at(key);
		const auto where = Member(path, key);
		if (!Array(value, where))
			return false;
		// Cleared only once the value is known to be a list, so a wrong type leaves the caller's
		// list as it was.
		out.clear();
		bool ok = true;
		for (std::size_t i = 0; i < value.size(); ++i) {
			if (!value[i].is_string()) {
				WrongType(value[i], Element(where, i), "a text in double quotes");
				// Unlike the other getters, this one can return false with `out` changed: ["a", 5,
				// "b"] reports the 5, leaves "a" and "b" in `out` and returns false.
				ok = false;
				continue;
			}
			out.push_back(value[i].get<std::string>());
		}
		return ok;
	}

	bool Reader::Choice(const Json& object, const std::string& path, std::string_view key,
		std::span<const std::string_view> choices, std::size_t& out)
	{
		std::string text;
		if (!Get(object, path, key, text))
			return false;
		// The result is the position in `choices`, which callers map to their own enums, so the
		// order of the choices is part of the contract. The match is exact, letter case included.
		std::size_t index = 0;
		for (const auto choice : choices) {
			if (text == choice) {
				out = index;
				return true;
			}
			++index;
		}
		std::vector<std::string> names;
		for (const auto choice : choices) {
			// Appended, not added: GCC 12 warns wrongly about overlapping copies in "..." + string.
			auto& name = names.emplace_back(1, '"');
			name.append(choice).push_back('"');
		}
		// `out` keeps the caller's value here. For "sex": "Female" the message ends: "Female" is
		// not one of "male" and "female".
		Error(Member(path, key), "\"" + text + "\" is not one of " + JoinNames(names));
		return false;
	}
}
