// The pending-hit queue and the hit-data hook's work on it.
#include "PendingHits.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>

#include "DebugTrace.h"
#include "SKSE/WinAPI.h"

namespace Hooks
{
	float CapturedHitDamage = 0.0F;
	RE::BGSImpactData* ImpactOverride = nullptr;

	namespace
	{
		struct PendingHitQueue
		{
			std::array<PendingHit, kPendingHitCapacity> entries{};
			std::size_t size{ 0 };  // entries[0, size) in order of age
			std::mutex mutex;
			// The thread inside the hit-data hook, so that a game which runs the impact site
			// again from inside its hit call appends instead of locking the mutex twice.
			std::atomic<std::thread::id> owner{};
		};

		PendingHitQueue Queue;

		// Takes the queue's mutex unless this thread already holds it.
		class QueueLock
		{
		public:
			QueueLock()
			{
				const auto self = std::this_thread::get_id();
				// Only this thread ever stores its own id, so a relaxed read cannot see it falsely.
				if (Queue.owner.load(std::memory_order_relaxed) == self)
					return;
				Queue.mutex.lock();
				Queue.owner.store(self, std::memory_order_relaxed);
				_owns = true;
			}
			~QueueLock()
			{
				if (_owns) {
					Queue.owner.store(std::thread::id{}, std::memory_order_relaxed);
					Queue.mutex.unlock();
				}
			}
			QueueLock(const QueueLock&) = delete;
			QueueLock& operator=(const QueueLock&) = delete;

		private:
			bool _owns{ false };
		};

		[[nodiscard]] PendingHit* begin() noexcept { return Queue.entries.data(); }
		[[nodiscard]] PendingHit* end() noexcept { return Queue.entries.data() + Queue.size; }

		// The oldest entry of this hit: same shooter, same target, the very same position.
		void Consume(const RE::TESObjectREFR* aggressor, const RE::TESObjectREFR* target, RE::HitData& hit) noexcept
		{
			if (!aggressor)
				return;  // entries always have a shooter
			const auto match = std::find_if(begin(), end(), [&](const PendingHit& entry) {
				return RE::AsReference(entry.shooter) == aggressor && RE::AsReference(entry.target) == target &&
				       entry.position == hit.hitPosition;
			});
			if (match == end())
				return;
			Tarsivel::Trace({ "pending ", Tarsivel::ShortestText(static_cast<std::size_t>(match - begin())).view(),
				" consumed x", Tarsivel::ShortestText(match->multiplier).view(), "\n" });
			ImpactOverride = match->impact;
			hit.totalDamage *= match->multiplier;
			std::copy(match + 1, end(), match);
			--Queue.size;
		}

		// The counter is an unsigned tick count: compared unsigned, an expiry that wrapped past
		// the signed range still lies after the readings before it.
		void Purge(std::int64_t now) noexcept
		{
			const auto current = static_cast<std::uint64_t>(now);
			std::size_t kept = 0;
			for (std::size_t i = 0; i < Queue.size; ++i) {
				if (static_cast<std::uint64_t>(Queue.entries[i].expiry) <= current) {
					// Its place counted among the entries still queued, as a debugger reads them one by one.
					Tarsivel::Trace({ "pending ", Tarsivel::ShortestText(kept).view(), " expired\n" });
					continue;
				}
				Queue.entries[kept++] = Queue.entries[i];
			}
			Queue.size = kept;
		}
	}

	void AppendPendingHit(const PendingHit& hit)
	{
		if (!hit.shooter)
			return;
		const QueueLock lock;
		if (Queue.size == kPendingHitCapacity) {
			// Full only when no hit has been processed for a long while: the oldest is stale.
			std::copy(begin() + 1, end(), begin());
			--Queue.size;
			Tarsivel::Trace({ "pending 0 dropped\n" });
		}
		Tarsivel::Trace({ "pending ", Tarsivel::ShortestText(Queue.size).view(), " queued x",
			Tarsivel::ShortestText(hit.multiplier).view(), "\n" });
		Queue.entries[Queue.size++] = hit;
	}

	std::uintptr_t ProcessHit(RE::TESObjectREFR* aggressor, RE::TESObjectREFR* target, HitDataFunction game,
		void* context, RE::HitData* hit) noexcept
	{
		const QueueLock lock;
		if (hit)
			Consume(aggressor, target, *hit);
		// Still under the mutex, so the consumed entry's impact stays in force for this hit alone.
		const auto result = game(context, hit);
		ImpactOverride = nullptr;
		Purge(SKSE::WinAPI::QueryPerformanceCounter());
		return result;
	}

	void ResetPendingHits() noexcept
	{
		const QueueLock lock;
		Queue.size = 0;
		ImpactOverride = nullptr;
		CapturedHitDamage = 0.0F;
	}

	std::vector<PendingHit> PendingHitsSnapshot()
	{
		const QueueLock lock;
		return { begin(), end() };
	}
}
