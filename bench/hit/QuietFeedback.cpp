// The silent stand-ins for the game's feedback functions, written into their jump slots, and
// for the widget movie's invoke, written into the movie's table.

#include "QuietFeedback.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "RE/GameFunctions.h"
#include "RE/Offsets.h"
#include "sim/Feedback.h"
#include "sim/Game.h"

namespace bench
{
	namespace
	{
		bool GAME_ABI Invoke(void*, const char*, RE::GFxValue*, const RE::GFxValue*, std::uint32_t) { return true; }
		void GAME_ABI Notify(const char*, const char*, bool) {}
		void GAME_ABI Play(const char*) {}
		void GAME_ABI Console(RE::ConsoleLog*, const char*, GAME_VA_LIST) {}
		void GAME_ABI Experience(RE::PlayerCharacter*, std::int32_t, float) {}
		void GAME_ABI Cast(RE::MagicCaster*, RE::MagicItem*, bool, RE::TESObjectREFR*, float, bool, float, RE::Actor*) {}

		std::uint64_t Published(std::uint64_t id) { return id; }
		std::uint64_t Published(REL::IDPair ids) { return ids.Select(sim::Game::Get().Version()); }

		// The slot is "FF 25 00000000" followed by the absolute target.
		template <class Fn, class Id>
		void Redirect(Id id, Fn standIn)
		{
			auto& game = sim::Game::Get();
			const auto slot = game.AddressOf(Published(id));
			const auto* code = reinterpret_cast<const std::uint8_t*>(slot);
			if (!slot || code[0] != 0xFF || code[1] != 0x25)
				throw std::runtime_error("the game function's slot is not an absolute jump");
			std::uint8_t target[8];
			const auto address = reinterpret_cast<std::uint64_t>(standIn);
			std::memcpy(target, &address, sizeof target);
			game.PatchCode(slot + 6, target);
		}
	}

	void QuietFeedback()
	{
		auto* menu = sim::FindOpenMenu(sim::kWidgetMenu);
		if (!menu)
			throw std::runtime_error("the widget menu is not open");
		static_cast<void**>(menu->uiMovie->refCounted.vtable)[RE::GFxMovieView::kInvoke] = reinterpret_cast<void*>(&Invoke);
		Redirect<RE::GameFunction::DebugNotification>(RE::Offset::kDebugNotification, &Notify);
		Redirect<RE::GameFunction::PlaySound>(RE::Offset::kPlaySound, &Play);
		Redirect<RE::GameFunction::ConsoleLogVPrint>(RE::Offset::kConsoleLogVPrint, &Console);
		Redirect<RE::GameFunction::PlayerAddSkillExperience>(RE::Offset::kPlayerAddSkillExperience, &Experience);
		Redirect<RE::GameFunction::MagicCasterCastSpellImmediate>(RE::Offset::kMagicCasterCastSpellImmediate, &Cast);
	}
}
