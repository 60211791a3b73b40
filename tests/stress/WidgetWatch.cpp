// The widget watch: stand-ins for the movie's array creation and invoke (in the movie's table)
// and for the push (in its jump slot).

#include "WidgetWatch.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include "RE/GameFunctions.h"
#include "RE/Offsets.h"
#include "sim/Feedback.h"
#include "sim/Game.h"

namespace stress
{
	namespace
	{
		thread_local int gTag = 0;
		std::atomic<int> gOwner{ 0 };
		std::atomic<std::size_t> gOverlaps{ 0 };
		std::atomic<std::size_t> gInvokes{ 0 };

		using CreateArrayFn = void(GAME_ABI*)(void* movie, RE::GFxValue* out);
		using InvokeFn = bool(GAME_ABI*)(void* movie, const char* name, RE::GFxValue* result, const RE::GFxValue* args,
			std::uint32_t count);
		CreateArrayFn gCreateArray = nullptr;
		RE::GameFunction::GFxArrayPushBack gPushBack = nullptr;
		InvokeFn gInvoke = nullptr;

		// The span is long enough for another thread to arrive if nothing keeps it out.
		void Linger()
		{
			for (int i = 0; i < 8; ++i)
				std::this_thread::yield();
		}

		void Claim()
		{
			int free = 0;
			if (gOwner.load() != gTag && !gOwner.compare_exchange_strong(free, gTag))
				gOverlaps.fetch_add(1);
		}

		void RequireOwner()
		{
			if (gOwner.load() != gTag)
				gOverlaps.fetch_add(1);
		}

		void GAME_ABI CreateArray(void* movie, RE::GFxValue* out)
		{
			Claim();
			Linger();
			gCreateArray(movie, out);
		}

		bool GAME_ABI PushBack(RE::GFxValue::ObjectInterface* self, void* data, const RE::GFxValue& value)
		{
			RequireOwner();
			return gPushBack(self, data, value);
		}

		bool GAME_ABI Invoke(void* movie, const char* name, RE::GFxValue* result,
			const RE::GFxValue* args, std::uint32_t count)
		{
			RequireOwner();
			Linger();
			const bool done = gInvoke(movie, name, result, args, count);
			gInvokes.fetch_add(1);
			// Released only by its owner: an intruder's invoke must not end the span.
			int mine = gTag;
			gOwner.compare_exchange_strong(mine, 0);
			return done;
		}

		// The slot is "FF 25 00000000" and the absolute target; returns the target it had.
		template <class Fn>
		Fn Redirect(REL::RuntimeSelector ids, Fn standIn)
		{
			auto& game = sim::Game::Get();
			const auto slot = game.AddressOf(ids.Id(game.Version()));
			const auto* code = reinterpret_cast<const std::uint8_t*>(slot);
			if (!slot || code[0] != 0xFF || code[1] != 0x25)
				throw std::runtime_error("the game function's slot is not an absolute jump");
			std::uint64_t previous = 0;
			std::memcpy(&previous, code + 6, sizeof previous);
			std::uint8_t target[8];
			const auto address = reinterpret_cast<std::uint64_t>(standIn);
			std::memcpy(target, &address, sizeof target);
			game.PatchCode(slot + 6, target);
			return reinterpret_cast<Fn>(previous);
		}
	}

	void WatchWidget()
	{
		gOwner = 0;
		gOverlaps = 0;
		gInvokes = 0;
		auto* menu = sim::FindOpenMenu(sim::kWidgetMenu);
		if (!menu)
			throw std::runtime_error("the widget menu is not open");
		auto** table = static_cast<void**>(menu->uiMovie->refCounted.vtable);
		gCreateArray = reinterpret_cast<CreateArrayFn>(std::exchange(table[RE::GFxMovieView::kCreateArray],
			reinterpret_cast<void*>(&CreateArray)));
		gInvoke = reinterpret_cast<InvokeFn>(std::exchange(table[RE::GFxMovieView::kInvoke], reinterpret_cast<void*>(&Invoke)));
		gPushBack = Redirect<RE::GameFunction::GFxArrayPushBack>(RE::Offset::kGFxArrayPushBack, &PushBack);
	}

	void SetWorkerTag(int tag) noexcept { gTag = tag; }
	std::size_t WidgetOverlaps() noexcept { return gOverlaps.load(); }
	std::size_t WidgetInvokes() noexcept { return gInvokes.load(); }
}
