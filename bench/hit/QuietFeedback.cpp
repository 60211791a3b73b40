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
#include "sim/World.h"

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

		// The slot is "FF 25 00000000" followed by the absolute target.
		template <class Fn>
		void Redirect(REL::RuntimeSelector id, Fn standIn)
		{
			auto& game = sim::Game::Get();
			const auto slot = game.AddressOf(id.Id(game.Version()));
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
		// Every caster shares the game's one caster table, so one slot silences them all.
		auto* caster = sim::Player()->GetMagicCaster(RE::MagicSystem::CastingSource::kInstant);
		if (!caster)
			throw std::runtime_error("the player has no caster");
		static_cast<void**>(caster->vtable)[RE::MagicCaster::kCastSpellImmediate] = reinterpret_cast<void*>(&Cast);
	}
}
