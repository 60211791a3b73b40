// Reading back what the game recorded of its feedback and magic, whole or since a mark.
#include "sim/Feedback.h"

#include <algorithm>

#include "State.h"

namespace sim
{
	// Takes the list by reference so that its contents are first read under the lock. The returned
	// copy is complete before the lock is let go, as locals are destroyed after the return value
	// is made.
	template <class T>
	static std::vector<T> CopyOf(const std::vector<T>& records)
	{
		std::lock_guard lock{ BootedState().recordMutex };
		return records;
	}

	std::vector<Invocation> Invocations() { return CopyOf(BootedState().invocations); }
	std::vector<Notification> Notifications() { return CopyOf(BootedState().notifications); }
	std::vector<std::string> QueuedNotifications() { return CopyOf(BootedState().queued); }
	std::vector<std::string> ConsoleLines() { return CopyOf(BootedState().console); }
	std::vector<std::string> PlayedSounds() { return CopyOf(BootedState().sounds); }
	std::vector<std::string> UnplayableSounds() { return CopyOf(BootedState().unplayable); }
	std::vector<Cast> Casts() { return CopyOf(BootedState().casts); }
	std::vector<ExperienceAward> ExperienceAwards() { return CopyOf(BootedState().awards); }

	RecordMark MarkRecords()
	{
		const auto& s = BootedState();
		std::lock_guard lock{ s.recordMutex };
		// One lock covers all the counts, so they describe a single moment.
		return { s.invocations.size(), s.notifications.size(), s.dropped, s.console.size(), s.sounds.size(),
			s.unplayable.size(), s.casts.size(), s.awards.size() };
	}

	template <class T>
	static std::vector<T> TailOf(const std::vector<T>& records, std::size_t mark)
	{
		// A mark can exceed the list after ForgetRecords: with a mark of 5 and 2 records left, the
		// start is clamped to 2 and the tail is empty.
		return { records.begin() + static_cast<std::ptrdiff_t>(std::min(mark, records.size())), records.end() };
	}

	Records RecordsSince(const RecordMark& mark)
	{
		const auto& s = BootedState();
		std::lock_guard lock{ s.recordMutex };
		// TailOf takes no lock, unlike CopyOf, which would lock the mutex already held here.
		return { TailOf(s.invocations, mark.invocations), TailOf(s.notifications, mark.notifications),
			s.dropped - std::min(mark.dropped, s.dropped), TailOf(s.console, mark.console), TailOf(s.sounds, mark.sounds),
			TailOf(s.unplayable, mark.unplayable), TailOf(s.casts, mark.casts), TailOf(s.awards, mark.awards) };
	}

	// Leaves the notification queue, the skill experience and the Scaleform counts as they are.
	// Marks taken earlier no longer line up with the lists.
	void ForgetRecords()
	{
		auto& s = BootedState();
		std::lock_guard lock{ s.recordMutex };
		s.invocations.clear();
		s.notifications.clear();
		s.dropped = 0;
		s.console.clear();
		s.sounds.clear();
		s.unplayable.clear();
		s.casts.clear();
		s.awards.clear();
	}

	float SkillExperience(RE::ActorValue skill)
	{
		std::lock_guard lock{ BootedState().recordMutex };
		const auto& experience = BootedState().experience;
		// Uses find rather than the index operator, so asking about an untrained skill adds no
		// entry.
		const auto found = experience.find(static_cast<std::int32_t>(skill));
		return found == experience.end() ? 0.0F : found->second;
	}
}
