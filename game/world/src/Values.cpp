// Scaleform values as the movie decoded them: compared, described and built for the tests.
#include "sim/Feedback.h"

#include <ostream>
#include <sstream>

namespace sim
{
	// The type is compared first and then just the payload that type uses, so leftovers in other
	// members do not matter. Types without a case, such as null, are equal by type alone. Arrays
	// recurse through this operator element by element, and a NaN number differs even from itself.
	bool operator==(const Value& a, const Value& b)
	{
		if (a.type != b.type)
			return false;
		switch (a.type) {
		case RE::GFxValue::ValueType::kBoolean:
			return a.boolean == b.boolean;
		case RE::GFxValue::ValueType::kNumber:
			return a.number == b.number;
		case RE::GFxValue::ValueType::kString:
			return a.string == b.string;
		case RE::GFxValue::ValueType::kArray:
			return a.items == b.items;
		default:
			return true;
		}
	}

	// Arrays recurse, so a number 1 and a string a in an array give [1, "a"]. Quotes inside
	// strings are not escaped.
	std::string Describe(const Value& value)
	{
		switch (value.type) {
		case RE::GFxValue::ValueType::kNull:
			return "null";
		case RE::GFxValue::ValueType::kBoolean:
			return value.boolean ? "true" : "false";
		case RE::GFxValue::ValueType::kNumber: {
			std::ostringstream out;
			// The stream's default precision keeps six significant digits: 1234567 prints as
			// 1.23457e+06, so two unequal numbers can read the same.
			out << value.number;
			return out.str();
		}
		case RE::GFxValue::ValueType::kString:
			return '"' + value.string + '"';
		case RE::GFxValue::ValueType::kArray: {
			std::string text = "[";
			for (std::size_t i = 0; i < value.items.size(); ++i)
				text += (i ? ", " : "") + Describe(value.items[i]);
			return text + "]";
		}
		default:
			return "undefined";
		}
	}

	std::ostream& operator<<(std::ostream& out, const Value& value)
	{
		return out << Describe(value);
	}

	Value Number(double number)
	{
		Value v;
		v.type = RE::GFxValue::ValueType::kNumber;
		v.number = number;
		return v;
	}
	Value Boolean(bool boolean)
	{
		Value v;
		v.type = RE::GFxValue::ValueType::kBoolean;
		v.boolean = boolean;
		return v;
	}
	Value String(std::string string)
	{
		Value v;
		v.type = RE::GFxValue::ValueType::kString;
		v.string = std::move(string);
		return v;
	}
	Value Array(std::vector<Value> items)
	{
		Value v;
		v.type = RE::GFxValue::ValueType::kArray;
		v.items = std::move(items);
		return v;
	}
}
