// The camera: a pose becomes the world-to-camera matrix held in the image, and the game's
// projection maps world points through it to fractions of a port and a depth. The player's
// camera, a global, holds the camera state the plug-in reads.
#include <cmath>
#include <numbers>

#include "Camera.h"
#include "GameFunctions.h"

namespace sim
{
	namespace
	{
		using Matrix = float[4][4];

		Matrix& ImageMatrix()
		{
			return *BootedState().image.as<Matrix>(ImageLayout::kMatrix);
		}

		float Dot(const RE::NiPoint3& a, const RE::NiPoint3& b)
		{
			return a.x * b.x + a.y * b.y + a.z * b.z;
		}

		float Radians(float degrees)
		{
			return degrees * std::numbers::pi_v<float> / 180.0F;
		}
	}

	void CreateCamera(State& state)
	{
		state.camera = state.arena.New<RE::PlayerCamera>();
		state.cameraState = state.arena.New<RE::TESCameraState>();
		state.cameraState->refCount = 1;
		state.cameraState->id = 9;  // third person
		state.camera->currentState = state.cameraState;
		WriteGlobal(state, Global::kCamera, state.camera);
	}

	void SetCameraState(std::uint32_t id)
	{
		BootedState().cameraState->id = id;
	}

	void SetPlayerCameraPresent(bool present)
	{
		auto& s = BootedState();
		WriteGlobal(s, Global::kCamera, present ? s.camera : nullptr);
	}

	void SetCamera(const CameraPose& pose)
	{
		const float yaw = Radians(pose.yawDegrees);
		const float pitch = Radians(pose.pitchDegrees);
		const RE::NiPoint3 forward{ std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch) };
		const RE::NiPoint3 right{ std::cos(yaw), -std::sin(yaw), 0.0F };
		const RE::NiPoint3 up{ right.y * forward.z - right.z * forward.y, right.z * forward.x - right.x * forward.z,
			right.x * forward.y - right.y * forward.x };
		const float sx = 1.0F / std::tan(Radians(pose.fovDegrees) / 2.0F);
		const float sy = sx * pose.aspect;
		// Depth 0 at the near plane and 1 at the far plane once divided by w (the distance).
		const float a = pose.farPlane / (pose.farPlane - pose.nearPlane);
		const float b = -pose.farPlane * pose.nearPlane / (pose.farPlane - pose.nearPlane);
		const auto& p = pose.position;

		auto& m = ImageMatrix();
		auto row = [&](int r, const RE::NiPoint3& axis, float scale, float bias) {
			m[r][0] = axis.x * scale;
			m[r][1] = axis.y * scale;
			m[r][2] = axis.z * scale;
			m[r][3] = -Dot(axis, p) * scale + bias;
		};
		row(0, right, sx, 0.0F);
		row(1, up, sy, 0.0F);
		row(2, forward, a, b);
		row(3, forward, 1.0F, 0.0F);
	}

	const float (&WorldToCameraMatrix())[4][4]
	{
		return ImageMatrix();
	}

	namespace abi
	{
		bool GAME_ABI WorldPtToScreenPt3(const float* m, const RE::NiRect<float>* port, const RE::NiPoint3* point,
			float* x, float* y, float* z, float zeroTolerance)
		{
			if (!m || !port || !point || !x || !y || !z)
				return false;
			auto row = [&](int r) { return m[4 * r] * point->x + m[4 * r + 1] * point->y + m[4 * r + 2] * point->z + m[4 * r + 3]; };
			const float w = row(3);
			if (w <= zeroTolerance)
				return false;  // behind the camera: the outputs are left as they were
			const float bx = row(0) / w;
			const float by = row(1) / w;
			*x = (bx + 1.0F) * 0.5F * (port->right - port->left) + port->left;
			*y = (by + 1.0F) * 0.5F * (port->top - port->bottom) + port->bottom;
			*z = row(2) / w;
			return true;
		}
	}
}
