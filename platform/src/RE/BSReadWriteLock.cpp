// The game's read-write lock, taken and released by the game's own operations.
#include "RE/B/BSReadWriteLock.h"

#include "Game.h"

namespace RE
{
	// Passes this object to the game's own lock routines, so callers here and the game's threads
	// contend on the same lock state. Nothing unlocks by itself: the caller must pair each lock
	// call with the unlock of the same kind.
	void BSReadWriteLock::LockForRead()
	{
		detail::GameFunction<GameFunction::BSReadWriteLockLockForRead, Offset::kBSReadWriteLockLockForRead>()(this);
	}

	void BSReadWriteLock::UnlockForRead()
	{
		detail::GameFunction<GameFunction::BSReadWriteLockUnlockForRead, Offset::kBSReadWriteLockUnlockForRead>()(this);
	}

	void BSReadWriteLock::LockForWrite()
	{
		detail::GameFunction<GameFunction::BSReadWriteLockLockForWrite, Offset::kBSReadWriteLockLockForWrite>()(this);
	}

	void BSReadWriteLock::UnlockForWrite()
	{
		detail::GameFunction<GameFunction::BSReadWriteLockUnlockForWrite, Offset::kBSReadWriteLockUnlockForWrite>()(this);
	}
}
