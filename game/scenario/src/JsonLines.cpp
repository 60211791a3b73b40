// Parsing with lines: nlohmann's parser reads through an iterator that counts lines, and its
// callback, which sees every key and value as it is read, records the line of each path.
#include "JsonLines.h"

#include <iterator>
#include <set>
#include <vector>

namespace scenario::detail
{
	namespace
	{
		struct Position
		{
			std::size_t line{ 1 };
			// The line of the last character read that is not a blank: the parser may have read
			// one character past a number, and that may be a line break.
			std::size_t lastInk{ 1 };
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
			friend bool operator!=(const CountingIterator& a, const CountingIterator& b) { return a._at != b._at; }

		private:
			const char* _at;
			Position* _position;
		};

		struct Frame
		{
			std::string path;
			bool array{ false };
			std::size_t index{ 0 };
			std::string key;
			std::set<std::string> keys;
		};

		// The text after nlohmann's "[json.exception...] parse error at line L, column C: ".
		std::string Reason(const std::string& what)
		{
			const auto column = what.find("column ");
			const auto colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
			return colon == std::string::npos ? what : what.substr(colon + 2);
		}
	}

	std::string Member(const std::string& path, std::string_view key)
	{
		return path.empty() ? std::string(key) : path + "." + std::string(key);
	}

	std::string Element(const std::string& path, std::size_t index)
	{
		return path + "[" + std::to_string(index) + "]";
	}

	std::size_t LinedJson::LineOf(std::string path) const
	{
		for (;;) {
			if (const auto found = lines.find(path); found != lines.end())
				return found->second;
			const auto cut = path.find_last_of(".[");
			if (cut == std::string::npos)
				return path.empty() ? 1 : LineOf("");
			path.resize(cut);
		}
	}

	std::variant<LinedJson, JsonSyntaxError> ParseLinedJson(std::string_view text)
	{
		LinedJson out;
		Position position;
		std::vector<Frame> frames;

		const auto childPath = [&]() -> std::string {
			if (frames.empty())
				return {};
			const auto& top = frames.back();
			return top.array ? Element(top.path, top.index) : Member(top.path, top.key);
		};
		const auto valueDone = [&] {
			if (!frames.empty() && frames.back().array)
				++frames.back().index;
		};
		const auto record = [&](const std::string& path) { out.lines.try_emplace(path, position.lastInk); };

		using Event = nlohmann::json::parse_event_t;
		const auto callback = [&](int, Event event, nlohmann::json& parsed) {
			switch (event) {
			case Event::object_start:
			case Event::array_start: {
				auto path = childPath();
				record(path);
				frames.push_back(Frame{ std::move(path), event == Event::array_start, 0, {}, {} });
				break;
			}
			case Event::object_end:
			case Event::array_end:
				if (!frames.empty())
					frames.pop_back();
				valueDone();
				break;
			case Event::key: {
				auto& top = frames.back();
				top.key = parsed.get<std::string>();
				const auto path = Member(top.path, top.key);
				if (!top.keys.insert(top.key).second)
					out.duplicateKeys.emplace_back(path, position.lastInk);
				out.lines[path] = position.lastInk;
				break;
			}
			case Event::value:
				record(childPath());
				valueDone();
				break;
			}
			return true;
		};

		try {
			const CountingIterator begin{ text.data(), &position };
			const CountingIterator end{ text.data() + text.size(), &position };
			out.value = nlohmann::json::parse(begin, end, callback, true, true);
		} catch (const nlohmann::json::parse_error& e) {
			// The byte position counts from 1 and points at the offending character.
			const auto at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
			JsonSyntaxError error{ 1, 1, Reason(e.what()) };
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
		return out;
	}
}
