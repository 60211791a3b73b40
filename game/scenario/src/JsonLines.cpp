// Parsing with lines: nlohmann's SAX parser reads through an iterator that counts lines, and
// a handler of ours builds the value and, beside it, the tree of lines. The library's own
// callback parser is not used: it scans an object's members after each one that ends, which
// is quadratic in an object of many objects. Its SAX parser keeps its own state in a stack,
// not in recursion, so depth costs no native stack either.
#include "JsonLines.h"

#include <iterator>
#include <limits>

#include <fmt/format.h>

namespace scenario::detail
{
	namespace
	{
		using Json = nlohmann::json;

		struct Position
		{
			std::size_t line{ 1 };
			// The line of the last character read that is not a blank: the parser may have read
			// one character past a number, and that may be a line break.
			std::size_t lastInk{ 1 };
			std::size_t read{ 0 };  // characters
		};

		// An input iterator over the text that keeps `Position` up to date as it advances.
		class CountingIterator
		{
		public:
			using iterator_category = std::input_iterator_tag;
			using value_type = char;
			using difference_type = std::ptrdiff_t;
			using pointer = const char*;
			using reference = const char&;

			CountingIterator(const char* at, Position* position) : _at(at), _position(position) {}

			reference operator*() const { return *_at; }
			CountingIterator& operator++()
			{
				const char c = *_at++;
				++_position->read;
				if (c == '\n')
					++_position->line;
				else if (c != ' ' && c != '\t' && c != '\r')
					_position->lastInk = _position->line;
				return *this;
			}
			CountingIterator operator++(int)
			{
				auto before = *this;
				++*this;
				return before;
			}
			friend bool operator==(const CountingIterator& a, const CountingIterator& b) { return a._at == b._at; }

		private:
			const char* _at;
			Position* _position;
		};

		// The text after nlohmann's "[json.exception...] parse error at line L, column C: ".
		std::string Reason(const std::string& what)
		{
			const auto column = what.find("column ");
			const auto colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
			return colon == std::string::npos ? what : what.substr(colon + 2);
		}

		// Line and column of the character before `read` characters (1-based both).
		JsonSyntaxError At(std::string_view text, std::size_t read, std::string message)
		{
			const auto at = std::min<std::size_t>(read > 0 ? read - 1 : 0, text.size());
			JsonSyntaxError error{ 1, 1, std::move(message) };
			for (std::size_t i = 0; i < at; ++i) {
				if (text[i] == '\n') {
					++error.line;
					error.column = 1;
				} else {
					++error.column;
				}
			}
			return error;
		}

		// The SAX handler: the value as nlohmann's own DOM parser builds it (a later duplicate
		// key replaces the earlier value), and a line node for every value.
		class Builder
		{
		public:
			Builder(LinedJson& out, const Position& position, std::size_t maxDepth)
				: _out(out), _position(position), _maxDepth(maxDepth)
			{
			}

			bool null() { return Scalar(nullptr); }
			bool boolean(bool value) { return Scalar(value); }
			bool number_integer(Json::number_integer_t value) { return Scalar(value); }
			bool number_unsigned(Json::number_unsigned_t value) { return Scalar(value); }
			bool number_float(Json::number_float_t value, const std::string&) { return Scalar(value); }
			bool string(std::string& value) { return Scalar(std::move(value)); }
			bool binary(Json::binary_t& value) { return Scalar(std::move(value)); }

			bool start_object(std::size_t) { return Open(Json::object()); }
			bool start_array(std::size_t) { return Open(Json::array()); }
			bool end_object() { return Close(); }
			bool end_array() { return Close(); }

			bool key(std::string& key)
			{
				auto& top = _stack.back();
				if (top.value->contains(key) && _out.duplicateKeys.size() < kMaxDuplicatesKept)
					_out.duplicateKeys.emplace_back(Member(PathOfTop(), key), _position.lastInk);
				_key = std::move(key);
				_keyLine = _position.lastInk;
				return true;
			}

			bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e)
			{
				_error = { position, Reason(e.what()) };
				return false;
			}

			// Set when the handler stopped the parse, or the parser reported a syntax error.
			[[nodiscard]] const std::optional<std::pair<std::size_t, std::string>>& Error() const { return _error; }

		private:
			// Duplicates are listed with their path; past this many, one more changes nothing.
			static constexpr std::size_t kMaxDuplicatesKept = 100;

			struct Open_
			{
				Json* value;
				std::uint32_t node;
			};

			// Places `value` in its container (or as the root) and gives it a line node.
			Json* Place(Json&& value)
			{
				Json* placed = nullptr;
				std::size_t line = _position.lastInk;
				std::string key;
				if (_stack.empty()) {
					_out.value = std::move(value);
					placed = &_out.value;
				} else if (auto& top = *_stack.back().value; top.is_array()) {
					top.push_back(std::move(value));
					placed = &top.back();
				} else {
					placed = &(top[_key] = std::move(value));
					line = _keyLine;
					key = std::move(_key);
				}
				const auto node = static_cast<std::uint32_t>(_out.nodes.size());
				_out.nodes.push_back(LinedJson::Node{ line, std::move(key), {} });
				if (!_stack.empty())
					_out.nodes[_stack.back().node].children.push_back(node);
				_last = node;
				return placed;
			}

			template <class T>
			bool Scalar(T&& value)
			{
				Place(Json(std::forward<T>(value)));
				return true;
			}

			bool Open(Json&& empty)
			{
				if (_stack.size() >= _maxDepth) {
					_error = { _position.read, fmt::format("the values are nested more than {} deep", _maxDepth) };
					return false;
				}
				auto* value = Place(std::move(empty));
				_stack.push_back({ value, _last });
				return true;
			}

			bool Close()
			{
				_stack.pop_back();
				return true;
			}

			// The path of the innermost open value, built only for a message.
			std::string PathOfTop() const
			{
				std::string path;
				for (std::size_t i = 1; i < _stack.size(); ++i) {
					const auto& parent = _out.nodes[_stack[i - 1].node];
					const auto& node = _out.nodes[_stack[i].node];
					if (_stack[i - 1].value->is_array())
						path = Element(path, parent.children.size() - 1);
					else
						path = Member(path, node.key);
				}
				return path;
			}

			LinedJson& _out;
			const Position& _position;
			std::size_t _maxDepth;
			std::vector<Open_> _stack;
			std::string _key;
			std::size_t _keyLine{ 1 };
			std::uint32_t _last{ 0 };
			std::optional<std::pair<std::size_t, std::string>> _error;
		};
	}

	std::string Member(const std::string& path, std::string_view key)
	{
		return path.empty() ? std::string(key) : path + "." + std::string(key);
	}

	std::string Element(const std::string& path, std::size_t index)
	{
		return path + "[" + std::to_string(index) + "]";
	}

	std::size_t LinedJson::LineOf(std::string_view path) const
	{
		if (nodes.empty())
			return 1;
		const Node* node = &nodes.front();
		const auto* at = &value;
		while (!path.empty()) {
			if (path.front() == '.') {
				path.remove_prefix(1);
				continue;
			}
			if (path.front() == '[') {
				const auto close = path.find(']');
				std::size_t index = 0;
				bool digits = close != std::string_view::npos && close > 1;
				for (std::size_t i = 1; digits && i < close; ++i) {
					digits = path[i] >= '0' && path[i] <= '9' && index < std::numeric_limits<std::size_t>::max() / 10;
					index = index * 10 + static_cast<std::size_t>(path[i] - '0');
				}
				if (!digits || !at->is_array() || index >= node->children.size())
					return node->line;
				at = &(*at)[index];
				node = &nodes[node->children[index]];
				path.remove_prefix(close + 1);
				continue;
			}
			if (!at->is_object())
				return node->line;
			// A key may hold '.' or '[': the shortest key that names a member, as paths are
			// joined without quoting.
			const Node* found = nullptr;
			std::size_t used = 0;
			for (auto cut = path.find_first_of(".["); !found; cut = path.find_first_of(".[", cut + 1)) {
				const auto key = path.substr(0, cut);
				for (const auto child : node->children)
					if (nodes[child].key == key)
						found = &nodes[child];  // the last of duplicates, as the value keeps it
				used = key.size();
				if (cut == std::string_view::npos)
					break;
			}
			if (!found)
				return node->line;
			at = &at->at(found->key);
			node = found;
			path.remove_prefix(used);
		}
		return node->line;
	}

	std::variant<LinedJson, JsonSyntaxError> ParseLinedJson(std::string_view text, std::size_t maxDepth)
	{
		LinedJson out;
		Position position;
		Builder builder{ out, position, maxDepth };
		const CountingIterator begin{ text.data(), &position };
		const CountingIterator end{ text.data() + text.size(), &position };
		const bool parsed = Json::sax_parse(begin, end, &builder, nlohmann::json::input_format_t::json, true, true);
		if (!parsed || builder.Error()) {
			// The byte position counts from 1 and points at the offending character.
			const auto& [read, message] = builder.Error() ? *builder.Error() : std::pair<std::size_t, std::string>{ position.read, "unexpected input" };
			return At(text, read, message);
		}
		return out;
	}
}
