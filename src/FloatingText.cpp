// Floating text: entries with owned text copies, the widget invoke, and the
// start-up data it needs (camera matrix address, line-of-sight condition).

#include "FloatingText.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "SKSE/SKSE.h"
#include "Settings.h"

namespace Tarsivel
{
	// While this is null, Add refuses texts and Show draws nothing.
	const CameraMatrix* WorldToCameraMatrix{ nullptr };
	RE::TESCondition* LineOfSightCondition{ nullptr };
	std::mutex FloatingTextMutex;

	namespace
	{
		// Copies the terminator too. The caller owns the array and must release it with delete[];
		// text must not be null, because strlen reads it.
		const char* CopyText(const char* text)
		{
			const auto length = std::strlen(text) + 1;
			auto* copy = new char[length];
			std::memcpy(copy, text, length);
			return copy;
		}

		// The widget's menu when it is open and has a movie; empty otherwise.
		RE::GPtr<RE::IMenu> FindWidgetMenu()
		{
			auto* ui = RE::UI::GetSingleton();
			if (!ui)
				return {};
			auto menu = ui->GetMenu(RE::BSFixedString{ kFloatingTextMenu });
			// Checking the movie here lets callers use uiMovie without a test of their own, as
			// long as they hold the returned pointer.
			if (!menu || !menu->uiMovie)
				return {};
			return menu;
		}

		// Fractions of the screen: left 0, right 1, top 0, bottom 1.
		constexpr RE::NiRect<float> kProjectionPort{ 0.0F, 1.0F, 0.0F, 1.0F };
		constexpr float kZeroTolerance = 1e-5F;

		// Objects the game keeps are allocated in the game's heap. A refusal is the
		// kit's fatal report, raised from here so that it names operator new.
		template <class T>
		struct InGameHeap : T
		{
			// A class's own operator new is chosen before the global one, so a plain new of
			// InGameHeap<T> takes its memory from the game's heap.
			static void* operator new(std::size_t size)
			{
				if (void* memory = RE::malloc(size))
					return memory;
				SKSE::stl::report_and_fail("out of memory");
			}
			static void operator delete(void* memory) { RE::free(memory); }
		};
		// The wrapper must add no data, since the object is handed on as a plain T.
		static_assert(sizeof(InGameHeap<RE::TESCondition>) == sizeof(RE::TESCondition));
	}

	// Null text becomes an allocated empty string, so ownsText is true for every entry built here
	// and FreeText needs no special case.
	FloatingTextEntry::FloatingTextEntry(const char* text_, std::uint32_t color_, std::uint32_t size_) :
		text(CopyText(text_ ? text_ : "")),
		size(static_cast<double>(size_)),
		color(static_cast<double>(color_)),
		ownsText(true)
	{}

	FloatingTextEntry::FloatingTextEntry(const FloatingTextEntry& other) :
		size(other.size),
		color(other.color)
	{
		// Copying the value alone would leave two entries freeing the same characters. A source
		// that owns nothing, such as a moved-from one, gives an entry with a default text value.
		if (other.ownsText) {
			text.SetString(CopyText(other.text.GetString()));
			ownsText = true;
		}
	}

	// The moved-from entry keeps neither the text nor a pointer to it.
	FloatingTextEntry::FloatingTextEntry(FloatingTextEntry&& other) noexcept :
		text(std::move(other.text)),
		size(std::move(other.size)),
		color(std::move(other.color)),
		ownsText(std::exchange(other.ownsText, false))
	{}

	FloatingTextEntry& FloatingTextEntry::operator=(const FloatingTextEntry& other)
	{
		if (this != &other) {
			// The allocation happens in the temporary, so if it throws this entry still has its
			// old text.
			FloatingTextEntry copy(other);
			*this = std::move(copy);
		}
		return *this;
	}

	FloatingTextEntry& FloatingTextEntry::operator=(FloatingTextEntry&& other) noexcept
	{
		if (this != &other) {
			// Must come before the assignment below, which overwrites the only pointer to the old
			// characters.
			FreeText();
			text = std::move(other.text);
			size = std::move(other.size);
			color = std::move(other.color);
			ownsText = std::exchange(other.ownsText, false);
		}
		return *this;
	}

	FloatingTextEntry::~FloatingTextEntry() { FreeText(); }

	void FloatingTextEntry::FreeText() noexcept
	{
		// Clearing the flag in the same step makes a second call do nothing.
		if (std::exchange(ownsText, false))
			delete[] text.GetString();
	}

	FloatingTextBatch::FloatingTextBatch() :
		_arena(_storage, sizeof(_storage)),
		_entries(&_arena)
	{
		// Takes the whole inline buffer at once. Growing step by step would waste it, because a
		// monotonic arena does not reuse released blocks. A ninth entry moves the vector to memory
		// from the arena's upstream resource.
		_entries.reserve(kInlineEntries);
	}

	bool FloatingTextBatch::Add(const char* text, std::uint32_t color, std::uint32_t size)
	{
		// Tested before anything is stored, so a refused text leaves the batch unchanged. Show
		// looks the menu up again, as it may have closed since.
		if (!FindWidgetMenu() || !WorldToCameraMatrix)
			return false;
		_entries.emplace_back(text, color, size);
		return true;
	}

	double FloatingTextScale(bool projected, float depth) noexcept
	{
		// Below depth 1 the result comes to 4000 * (1 - depth) before clamping: depth 0.98 gives
		// about 80, 0.99 gives 40 and is raised to 75, 0.5 gives 2000 and is cut to 150. The 1e10
		// avoids dividing by zero at depth 1 and ends at 75.
		const double e = projected && depth >= 1.0F ? 1e10 : 1.0 / (1.0 - static_cast<double>(depth));
		double scale = 40.0 / e * 100.0;
		if (scale < 75.0)
			scale = 75.0;
		if (!(scale < 150.0))  // also catches a depth that is not a number
			scale = 150.0;
		return scale;
	}

	void FloatingTextBatch::Show(RE::TESObjectREFR* target, const RE::NiPoint3* impactPoint, float offsetX,
		float offsetY, float playerWeight, bool shooterIsPlayer) const
	{
		if (_entries.empty())
			return;

		bool visible = true;
		auto* player = RE::PlayerCharacter::GetSingleton();
		// Line of sight matters only for someone else's hit on a target other than the player. If
		// the condition has not been built, such a hit shows nothing.
		if (!shooterIsPlayer && target && target != RE::AsReference(player))
			visible = LineOfSightCondition && LineOfSightCondition->IsTrue(RE::AsReference(player), target);

		const auto menu = FindWidgetMenu();
		if (!menu || !WorldToCameraMatrix || !visible)
			return;
		// A raw pointer, valid because menu holds its reference until the function returns.
		auto* movie = menu->uiMovie.get();

		// The default place, centred and three quarters down the screen, used when there is no
		// impact point. Its depth of 0.5 gives the largest scale, 150.
		float x = 0.5F;
		float y = 0.75F;
		float z = 0.5F;
		if (impactPoint)
			(void)RE::NiCamera::WorldPtToScreenPt3(*WorldToCameraMatrix, kProjectionPort, *impactPoint, x, y, z,
				kZeroTolerance);
		const double scale = FloatingTextScale(impactPoint != nullptr, z);

		// Declared after `menu` so the values are released, then the lock, then the menu.
		std::scoped_lock lock(FloatingTextMutex);
		RE::GFxValue args[8];
		RE::GFxMovie::CreateArray(movie, &args[0]);
		RE::GFxMovie::CreateArray(movie, &args[1]);
		RE::GFxMovie::CreateArray(movie, &args[2]);
		// Fills three parallel arrays: the same index in each belongs to one entry. The strings
		// still point at the entries' copies, which the batch keeps alive through the invoke.
		for (const auto& entry : _entries) {
			args[0].PushBack(entry.text);
			args[1].PushBack(entry.size);
			args[2].PushBack(entry.color);
		}
		// The offset grows with the scale: 0.1 at scale 150 moves x from 0.5 to 0.65.
		args[3].SetNumber(static_cast<double>(offsetX) * scale / 100.0 + static_cast<double>(x));
		args[4].SetNumber(static_cast<double>(offsetY) * scale / 100.0 + static_cast<double>(y));
		args[5].SetNumber(scale);
		args[6].SetNumber(static_cast<double>(playerWeight));
		args[7].SetBoolean(true);
		RE::GFxMovie::Invoke(movie, kFloatingTextFunction, nullptr, args, 8);
	}

	void ShowImpactText(const FloatingTextBatch& batch, RE::Actor* target, const RE::NiPoint3& impactPoint,
		bool shooterIsPlayer, bool targetIsPlayer)
	{
		constexpr std::uint32_t kFirstPerson = 0;
		const auto* camera = RE::PlayerCamera::GetSingleton();
		const bool firstPerson = camera && camera->currentState && camera->currentState->id == kFirstPerson;
		const float playerWeight = shooterIsPlayer || targetIsPlayer ? 100.0F : 50.0F;
		// In first person a struck player passes no impact point, so Show uses its default place
		// instead of projecting one.
		batch.Show(RE::AsReference(target), targetIsPlayer && firstPerson ? nullptr : &impactPoint, Settings::Options.FloatingTextOffsetX,
			Settings::Options.FloatingTextOffsetY, playerWeight, shooterIsPlayer);
	}

	void PrepareFloatingText(const REL::GameVersion& version)
	{
		WorldToCameraMatrix = reinterpret_cast<const CameraMatrix*>(RE::Offset::kWorldToCameraMatrix.Address(version));

		RE::TESCondition* condition = new InGameHeap<RE::TESCondition>{};
		RE::TESConditionItem* item = new InGameHeap<RE::TESConditionItem>{};
		// The item compares the function's result with 1.0, the value for a clear line of sight.
		item->data.comparisonValue.f = 1.0F;
		item->data.function = kGetLineOfSight;
		condition->head = item;
		// Published last, once the item is linked, so the global never points at a condition
		// without its head.
		LineOfSightCondition = condition;
	}
}
