#pragma once
// What the game shows and does when asked: menus and their movies, HUD notifications, the
// console, sounds, instant casts, skill experience, the camera. Each records what it was
// given so tests can read it back.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "RE/Skyrim.h"

namespace sim
{
	// The floating-text widget's menu name.
	inline constexpr const char* kWidgetMenu = "Plumetext";

	// Menus registered with the game's user interface by name; GetMenu finds only these.
	RE::IMenu* OpenMenu(const std::string& name);
	void CloseMenu(const std::string& name);
	[[nodiscard]] RE::IMenu* FindOpenMenu(std::string_view name);
	// The Scaleform count of a menu or a movie.
	[[nodiscard]] std::uint32_t RefCount(const RE::IMenu* menu);
	[[nodiscard]] std::uint32_t RefCount(const RE::GFxMovieView* movie);

	// A Scaleform value as the movie decoded it at the call.
	struct Value
	{
		RE::GFxValue::ValueType type{ RE::GFxValue::ValueType::kUndefined };
		bool boolean{ false };
		double number{ 0.0 };
		std::string string;
		std::vector<Value> items;  // arrays
		// Equal by type and the field that type uses.
		friend bool operator==(const Value& a, const Value& b);
	};
	// "[\"Headshot!\", 24]", "0.75", "true": for test messages.
	[[nodiscard]] std::string Describe(const Value& value);
	std::ostream& operator<<(std::ostream& out, const Value& value);
	[[nodiscard]] Value Number(double number);
	[[nodiscard]] Value Boolean(bool boolean);
	[[nodiscard]] Value String(std::string string);
	[[nodiscard]] Value Array(std::vector<Value> items);

	struct Invocation
	{
		std::string menu;
		std::string path;
		std::vector<Value> args;
		bool hadResult{ false };
	};
	[[nodiscard]] std::vector<Invocation> Invocations();
	// Arrays created by movies and not yet released.
	[[nodiscard]] std::size_t LiveMovieArrays();
	[[nodiscard]] std::size_t MovieArraysCreated();
	// Releases of Scaleform objects below zero or of objects the movie never made.
	[[nodiscard]] std::size_t ScaleformErrors();

	// HUD notifications. A text still queued is not queued again when drop-if-queued is set.
	struct Notification
	{
		std::string text;
		bool hadSound{ false };
		bool dropIfQueued{ false };
	};
	[[nodiscard]] std::vector<Notification> Notifications();  // every one queued, in order
	[[nodiscard]] std::vector<std::string> QueuedNotifications();
	[[nodiscard]] std::size_t DroppedNotifications();
	void DrainNotifications();  // the HUD shows what is queued

	[[nodiscard]] std::vector<std::string> ConsoleLines();
	void SetConsolePresent(bool present);

	// Sounds played: only editor IDs of existing sound forms play.
	[[nodiscard]] std::vector<std::string> PlayedSounds();
	[[nodiscard]] std::vector<std::string> UnplayableSounds();

	// One CastSpellImmediate, with every argument.
	struct Cast
	{
		RE::Actor* caster{ nullptr };
		std::uint32_t source{ 0 };
		RE::MagicItem* spell{ nullptr };
		bool noHitEffectArt{ false };
		RE::TESObjectREFR* target{ nullptr };
		float effectiveness{ 0.0F };
		bool hostileEffectivenessOnly{ false };
		float magnitudeOverride{ 0.0F };
		RE::Actor* blameActor{ nullptr };
	};
	[[nodiscard]] std::vector<Cast> Casts();

	struct ExperienceAward
	{
		RE::ActorValue skill{ RE::ActorValue::kNone };
		float amount{ 0.0F };
	};
	[[nodiscard]] std::vector<ExperienceAward> ExperienceAwards();
	[[nodiscard]] float SkillExperience(RE::ActorValue skill);

	// How many of each record the game holds: read back only what came after such a mark, so
	// that a program playing many shots pays for each shot's records alone.
	struct RecordMark
	{
		std::size_t invocations{ 0 }, notifications{ 0 }, dropped{ 0 }, console{ 0 }, sounds{ 0 }, unplayable{ 0 },
			casts{ 0 }, awards{ 0 };
	};
	[[nodiscard]] RecordMark MarkRecords();
	struct Records
	{
		std::vector<Invocation> invocations;
		std::vector<Notification> notifications;
		std::size_t dropped{ 0 };
		std::vector<std::string> console, sounds, unplayable;
		std::vector<Cast> casts;
		std::vector<ExperienceAward> awards;
	};
	// The records made since `mark`, each kind in order.
	[[nodiscard]] Records RecordsSince(const RecordMark& mark);
	// Drops every record kept so far; marks taken before count from nothing. A program playing
	// shots without end keeps its memory.
	void ForgetRecords();

	[[nodiscard]] std::size_t ConditionEvaluations();

	// The camera: pose -> the world-to-camera matrix in the image. Yaw turns about +z from +y
	// towards +x; pitch raises the view. Depth is 0 at `nearPlane`, 1 at `farPlane`.
	struct CameraPose
	{
		RE::NiPoint3 position{ 0.0F, -300.0F, 120.0F };
		float yawDegrees{ 0.0F };
		float pitchDegrees{ 0.0F };
		float fovDegrees{ 75.0F };  // horizontal
		float aspect{ 16.0F / 9.0F };
		float nearPlane{ 15.0F };
		float farPlane{ 10000.0F };
	};
	void SetCamera(const CameraPose& pose);
	[[nodiscard]] const float (&WorldToCameraMatrix())[4][4];
	void SetCameraState(std::uint32_t id);  // 0: first person
	void SetPlayerCameraPresent(bool present);
}
