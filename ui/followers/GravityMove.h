#pragma once
// GravityMove: moves a background with the device's tilt inside fixed local
// bounds and, when the scene camera is known, keeps it covering the view
// (the camera looks at the world origin). Without an object tagged
// "SceneCamera" it moves within the bounds but never clamps.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/Renderer.h"

class GravityMove : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "GravityMove";
    static constexpr const char* SceneCameraTag = "SceneCamera";

    void Start() override;
    void Update() override;

    void RemapReferences(const KilnEngine::ObjectRemap& remap) override;
    static void RegisterSerialization();

    KilnEngine::Ref<KilnEngine::Transform> m_background;
    KilnEngine::Ref<KilnEngine::Renderer> m_renderer;
    float m_moveSpeed = 3.0f;
    float m_leftAnchorX = -0.5f;
    float m_rightAnchorX = 0.5f;
    float m_bottomAnchorY = -1.5f;
    float m_topAnchorY = 1.5f;

private:
    KilnEngine::Ref<KilnEngine::Camera> m_mainCamera;
};
