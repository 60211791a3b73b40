#pragma once
// The game's own end of the feedback, made silent for benchmarks. The simulated game records
// every notification, sound, console line, widget invoke, cast and experience award for its
// tests, which over millions of impacts grows without end (and its drop-if-queued test scans
// every notification queued so far). These stand-ins take the game's calls and do nothing,
// as the game's own work after the call is not the plug-in's cost; both handlers of a
// comparison meet the same ones. Movies still create and release their arrays as usual.

namespace bench
{
	// Puts the stand-ins into the booted game's jump slots of those functions.
	void QuietFeedback();
}
