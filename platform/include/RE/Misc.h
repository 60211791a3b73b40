#pragma once
// HUD notifications, the console, sounds, the camera, and the game's heap.

#include <cstddef>
#include <cstdint>

namespace RE
{
	void DebugNotification(const char* text, const char* sound = nullptr, bool cancelIfAlreadyQueued = true);
	void PlaySound(const char* editorID);

	class ConsoleLog
	{
	public:
		[[nodiscard]] static ConsoleLog* GetSingleton();
		// printf-style; formatted here and handed to the game as one line.
		void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
	};

	class TESCameraState
	{
	public:
		void** vtable{ nullptr };
		std::uint32_t id{ 0 };  // 0: first person
	};

	class PlayerCamera
	{
	public:
		[[nodiscard]] static PlayerCamera* GetSingleton();
		TESCameraState* currentState{ nullptr };
	};

	// The game's heap. Null when the game refuses.
	[[nodiscard]] void* malloc(std::size_t size);
	void free(void* pointer);
}
