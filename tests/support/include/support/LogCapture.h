#pragma once
// The kit's log lines of a test, as "[level] message": while a LogCapture lives, the default
// logger keeps its last lines in memory; the logger before it comes back afterwards.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog
{
	class logger;
	namespace sinks
	{
		template <typename Mutex>
		class ringbuffer_sink;
	}
}

namespace support
{
	class LogCapture
	{
	public:
		explicit LogCapture(std::size_t lines = 64);
		~LogCapture();
		LogCapture(const LogCapture&) = delete;
		LogCapture& operator=(const LogCapture&) = delete;

		[[nodiscard]] std::vector<std::string> Lines() const;
		// Whether some line holds `text`.
		[[nodiscard]] bool Has(std::string_view text) const;

	private:
		std::shared_ptr<spdlog::sinks::ringbuffer_sink<std::mutex>> _sink;
		std::shared_ptr<spdlog::logger> _previous;
	};
}
