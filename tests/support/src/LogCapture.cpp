/*
 * Swaps spdlog's default logger for one that writes to an in-memory ring, which the readers copy
 * out, and puts the old one back on destruction. Messages below info are dropped, and once the
 * ring is full the oldest lines go first.
 */
#include "support/LogCapture.h"

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

namespace support
{
	LogCapture::LogCapture(std::size_t lines) :
		_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(lines)), _previous(spdlog::default_logger())
	{
		_sink->set_pattern("[%l] %v");
		auto logger = std::make_shared<spdlog::logger>("test log", _sink);
		logger->set_level(spdlog::level::info);
		spdlog::set_default_logger(std::move(logger));
	}

	LogCapture::~LogCapture()
	{
		spdlog::set_default_logger(_previous);
	}

	std::vector<std::string> LogCapture::Lines() const
	{
		// Formatted lines carry their line ending, which is stripped here.
		auto lines = _sink->last_formatted();
		for (auto& line : lines)
			while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
				line.pop_back();
		return lines;
	}

	bool LogCapture::Has(std::string_view text) const
	{
		for (const auto& line : Lines())
			if (line.find(text) != std::string::npos)
				return true;
		return false;
	}
}
