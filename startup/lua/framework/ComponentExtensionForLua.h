#pragma once
// Plain-number access to positions, sizes, anchors, scales, rotations and
// colours of engine components, for scripts: every operation takes numbers
// and every read hands numbers back through out parameters, so no vector or
// colour value crosses into Lua. The registration layer adds them as methods
// of the classes they extend (a rectangle node's SetAnchoredPositionY). The
// camera-stack operations and SetLocalEulerAngles are C++ only.
//
// Byte colours divide each byte by 255; the two-coordinate position and
// scale setters keep z. Hex colours take "#RGB", "#RGBA", "#RRGGBB" or
// "#RRGGBBAA" ("#" added when missing); a text that does not parse changes
// nothing. Main thread only.

#include "kiln/engine/Ref.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace KilnEngine {
class Animator;
class Camera;
class RectTransform;
class Transform;
class SpriteRenderer;
class MaterialPropertyBlock;
namespace UI {
class Graphic;
class Outline;
} // namespace UI
} // namespace KilnEngine

namespace LuaFramework {

class ComponentExtensionForLua {
public:
    // UI graphics (images, raw images, text labels).
    static void SetColor(KilnEngine::UI::Graphic& graphic, float r, float g, float b, float a);
    static void SetColor32(KilnEngine::UI::Graphic& graphic, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    static void SetColorHex(KilnEngine::UI::Graphic& graphic, std::string_view colorHex);
    static void SetAlpha(KilnEngine::UI::Graphic& graphic, float a);
    static void SetAlpha32(KilnEngine::UI::Graphic& graphic, uint8_t a);

    // The outline effect's colour.
    static void SetColor(KilnEngine::UI::Outline& outline, float r, float g, float b, float a);
    static void SetColor32(KilnEngine::UI::Outline& outline, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    // Sprite renderers.
    static void SetColor(KilnEngine::SpriteRenderer& renderer, float r, float g, float b, float a);
    static void SetColor32(KilnEngine::SpriteRenderer& renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    static void SetColorHex(KilnEngine::SpriteRenderer& renderer, std::string_view colorHex);
    static void SetSize(KilnEngine::SpriteRenderer& renderer, float x, float y);
    static void SetSizeX(KilnEngine::SpriteRenderer& renderer, float x);
    static void SetSizeY(KilnEngine::SpriteRenderer& renderer, float y);
    static void GetSize(KilnEngine::SpriteRenderer& renderer, float& x, float& y);

    // Material property blocks: a named colour property.
    static void SetColorHex(KilnEngine::MaterialPropertyBlock& block, std::string_view name, std::string_view colorHex);

    // Scene nodes (rectangle nodes too).
    static void SetParentDefaultTRS(KilnEngine::Transform& trans, const KilnEngine::Ref<KilnEngine::Transform>& parent);
    static void SetParentWithTS(KilnEngine::Transform& trans, const KilnEngine::Ref<KilnEngine::Transform>& parent,
                                float lx, float ly, float lz, float scale);
    static void SetPosition(KilnEngine::Transform& trans, float x, float y, float z);
    static void SetPosition(KilnEngine::Transform& trans, float x, float y);
    static void GetPosition(KilnEngine::Transform& trans, float& x, float& y, float& z);
    static void GetPosition(KilnEngine::Transform& trans, float& x, float& y);
    static void SetLocalPosition(KilnEngine::Transform& trans, float x, float y, float z);
    static void SetLocalPosition(KilnEngine::Transform& trans, float x, float y);
    static void SetLocalPositionZ(KilnEngine::Transform& trans, float z);
    static void GetLocalPosition(KilnEngine::Transform& trans, float& x, float& y, float& z);
    static void GetLocalPosition(KilnEngine::Transform& trans, float& x, float& y);
    static float GetLocalPositionX(KilnEngine::Transform& trans);
    static float GetLocalPositionY(KilnEngine::Transform& trans);
    static float GetLocalPositionZ(KilnEngine::Transform& trans);
    static void SetLocalScale(KilnEngine::Transform& trans, float x, float y, float z);
    static void SetLocalScale(KilnEngine::Transform& trans, float x, float y);
    static float GetLocalScaleX(KilnEngine::Transform& trans);
    static float GetLocalScaleY(KilnEngine::Transform& trans);
    static void SetLocalEulerAngles(KilnEngine::Transform& trans, float x, float y, float z);
    static void SetLocalEulerAnglesZ(KilnEngine::Transform& trans, float z);
    static float GetLocalEulerAnglesZ(KilnEngine::Transform& trans);

    // Rectangle nodes.
    static void SetAnchoredPosition(KilnEngine::RectTransform& rt, float x, float y);
    static void SetAnchoredPositionX(KilnEngine::RectTransform& rt, float x);
    static void SetAnchoredPositionY(KilnEngine::RectTransform& rt, float y);
    static void GetAnchoredPosition(KilnEngine::RectTransform& rt, float& x, float& y);
    static float GetAnchoredPositionX(KilnEngine::RectTransform& rt);
    static float GetAnchoredPositionY(KilnEngine::RectTransform& rt);
    static void SetSizeDelta(KilnEngine::RectTransform& rt, float width, float height);
    static void SetSizeDeltaX(KilnEngine::RectTransform& rt, float width);
    static void SetSizeDeltaY(KilnEngine::RectTransform& rt, float height);
    static void GetSizeDelta(KilnEngine::RectTransform& rt, float& width, float& height);
    static float GetSizeDeltaX(KilnEngine::RectTransform& rt);
    static float GetSizeDeltaY(KilnEngine::RectTransform& rt);
    static void SetAnchorMin(KilnEngine::RectTransform& rt, float x, float y);
    static void SetAnchorMax(KilnEngine::RectTransform& rt, float x, float y);

    // Jumps out of a running transition into its next state, then fades to
    // `name` over `transitionDuration` (normalized) on `layer`, the new state
    // starting at `normalizedTime` (not given: the animator's own start).
    static void ForceCrossFade(KilnEngine::Animator& animator, std::string_view name, float transitionDuration,
                               int layer = 0, float normalizedTime = -std::numeric_limits<float>::infinity());

    // The base camera's overlay stack; nothing without additional camera
    // data. A negative index is an error.
    static void AddCameraToStack(KilnEngine::Camera& camera, const KilnEngine::Ref<KilnEngine::Camera>& newCamera,
                                 int index);
    static void RemoveCameraFromStack(KilnEngine::Camera& camera, const KilnEngine::Ref<KilnEngine::Camera>& target);
    static void RemoveAllCamerasInStack(KilnEngine::Camera& camera);
};

} // namespace LuaFramework
