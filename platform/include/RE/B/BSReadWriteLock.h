#pragma once
// The game's read-write lock, taken through the game's own operations (member calls).

#include <cstddef>
#include <cstdint>

namespace RE
{
	struct BSReadWriteLock
	{
		enum : std::uint32_t
		{
			kLockWrite = 0x80000000,
			kLockCountMask = 0x0FFFFFFF,
		};

		std::uint32_t writerThread;  // 00
		std::uint32_t lock;          // 04

		void LockForRead();
		void UnlockForRead();
		void LockForWrite();
		void UnlockForWrite();
	};
	static_assert(sizeof(BSReadWriteLock) == 0x08);
	static_assert(offsetof(BSReadWriteLock, lock) == 0x04);

	// Holds a read lock for its scope; a null lock is no lock.
	class BSReadLockGuard
	{
	public:
		explicit BSReadLockGuard(BSReadWriteLock* lock) : _lock(lock)
		{
			if (_lock)
				_lock->LockForRead();
		}
		~BSReadLockGuard()
		{
			if (_lock)
				_lock->UnlockForRead();
		}
		BSReadLockGuard(const BSReadLockGuard&) = delete;
		BSReadLockGuard& operator=(const BSReadLockGuard&) = delete;

	private:
		BSReadWriteLock* _lock;
	};
}
