#pragma once
// Watches the widget movie's calls for overlap. The simulated movie serialises its own calls,
// so it cannot see two impacts talking to it at once; this puts recording stand-ins into the
// game image's jump slots of the three movie functions the floating text uses (create an
// array, push into it, invoke). One thread owns the movie from its first array until its
// invoke returns; any call from another thread in that span is an overlap.

#include <cstddef>

namespace stress
{
	// Installs the stand-ins into the booted game; they call the game's functions.
	void WatchWidget();
	// The calling thread's name for the watch (0: not a worker).
	void SetWorkerTag(int tag) noexcept;
	// Calls from one thread while another owned the movie.
	[[nodiscard]] std::size_t WidgetOverlaps() noexcept;
	// Invokes seen since WatchWidget.
	[[nodiscard]] std::size_t WidgetInvokes() noexcept;
}
