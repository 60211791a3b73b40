// The pending-hit queue and the hit-data hook's work on it.
#include "PendingHits.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "DebugTrace.h"
#include "HeldProduct.h"
#include "TraceWords.h"
#include "SKSE/WinAPI.h"

namespace Hooks
{
	float CapturedHitDamage = 0.0F;
	RE::BGSImpactData* ImpactOverride = nullptr;

	namespace
	{
		// A ring: entries At(0) .. At(size - 1) in order of age, so that consuming the oldest moves
		// nothing. Its size is a power of two, so the index is masked.
		static_assert((kPendingHitStartCapacity & (kPendingHitStartCapacity - 1)) == 0, "the ring's index is masked");
		struct PendingHitQueue
		{
			std::vector<PendingHit> entries = std::vector<PendingHit>(kPendingHitStartCapacity);
			std::size_t first{ 0 };  // the oldest entry's slot
			std::size_t size{ 0 };
			std::mutex mutex;
			// The thread inside the hit-data hook, so that a game which runs the impact site
			// again from inside its hit call appends instead of locking the mutex twice.
			std::atomic<std::thread::id> owner{};

			[[nodiscard]] PendingHit& At(std::size_t age) noexcept
			{
				return entries[(first + age) & (entries.size() - 1)];
			}

			// Twice the slots, the entries laid out from the first. Nothing changes when the
			// allocation fails.
			void Grow()
			{
				std::vector<PendingHit> larger(entries.size() * 2);
				for (std::size_t age = 0; age < size; ++age)
					larger[age] = At(age);
				entries.swap(larger);
				first = 0;
			}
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

		// The oldest entry of this hit: same shooter, same target, the very same position.
		void Consume(const RE::TESObjectREFR* aggressor, const RE::TESObjectREFR* target, RE::HitData& hit) noexcept
		{
			if (!aggressor)
				return;  // entries always have a shooter
			std::size_t age = 0;
			while (age < Queue.size) {
				const auto& entry = Queue.At(age);
				if (RE::AsReference(entry.shooter) == aggressor && RE::AsReference(entry.target) == target &&
					entry.position == hit.hitPosition)
					break;
				++age;
			}
			if (age == Queue.size)
				return;
			const auto& match = Queue.At(age);
			Tarsivel::TracePending(age, Tarsivel::TraceWords::kConsumed, match.multiplier);
			ImpactOverride = match.impact;
			hit.totalDamage = Tarsivel::HeldProduct(hit.totalDamage, match.multiplier);
			// Usually the oldest, which only moves the ring's start.
			if (age == 0) {
				Queue.first = (Queue.first + 1) & (Queue.entries.size() - 1);
			} else {
				for (std::size_t later = age + 1; later < Queue.size; ++later)
					Queue.At(later - 1) = Queue.At(later);
			}
			--Queue.size;
		}

		// The counter is an unsigned tick count: compared unsigned, an expiry that wrapped past
		// the signed range still lies after the readings before it.
		void Purge(std::int64_t now) noexcept
		{
			const auto current = static_cast<std::uint64_t>(now);
			std::size_t kept = 0;
			for (std::size_t age = 0; age < Queue.size; ++age) {
				if (static_cast<std::uint64_t>(Queue.At(age).expiry) <= current) {
					// Its place counted among the entries still queued, as a debugger reads them one by one.
					Tarsivel::TracePending(kept, Tarsivel::TraceWords::kExpired);
					continue;
				}
				if (kept != age)
					Queue.At(kept) = Queue.At(age);
				++kept;
			}
			Queue.size = kept;
		}
	}

	void AppendPendingHit(const PendingHit& hit)
	{
		if (!hit.shooter)
			return;
		const QueueLock lock;
		if (Queue.size == Queue.entries.size())
			Queue.Grow();
		Tarsivel::TracePending(Queue.size, Tarsivel::TraceWords::kQueued, hit.multiplier);
		Queue.At(Queue.size++) = hit;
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
		Queue.first = 0;
		Queue.size = 0;
		ImpactOverride = nullptr;
		CapturedHitDamage = 0.0F;
	}

	std::vector<PendingHit> PendingHitsSnapshot()
	{
		const QueueLock lock;
		std::vector<PendingHit> out;
		out.reserve(Queue.size);
		for (std::size_t age = 0; age < Queue.size; ++age)
			out.push_back(Queue.At(age));
		return out;
	}
}
