// CSToLua: canvas placement for the design resolution, and screen and world
// coordinate conversions.

#include "startup/lua/framework/CSToLua.h"

#include "foundation/extensions/ComponentExtensions.h"

#include "kiln/base/Convert.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasScaler.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"

namespace LuaFramework {

using namespace KilnEngine;

namespace {

// GetCanvasSize keeps one of these two sides fixed and lengthens the other to match the screen's
// shape, so the canvas covers at least the design area, give or take float rounding.
constexpr float kDesignWidth = 750.0f;
constexpr float kDesignHeight = 1334.0f;
// 1334 / 750 in single precision.
constexpr float kDesignRatio = 1.7786666f;

// The empty check comes before the cast, so a missing node and a node of the wrong kind raise
// different exceptions. The Transform overloads of the two reset methods rely on this to reach
// their RectTransform versions.
Ref<RectTransform> RectOf(const Ref<Transform>& node) {
    if (!node) throw System::NullReferenceException("the scene node is missing or destroyed");
    Ref<RectTransform> rect = node.Cast<RectTransform>();
    if (!rect) throw System::InvalidCastException("the scene node is not a rectangle node");
    return rect;
}

// Takes a plain bool so that one helper serves every Ref type; callers convert the Ref themselves.
// The text in what becomes the start of the exception message.
void Require(bool present, const char* what) {
    if (!present) throw System::NullReferenceException(std::string(what) + " is missing or destroyed");
}

// Size and scale that make a world-space canvas 13.34 units tall.
void FitDesign(const Ref<Canvas>& canvas) {
    float width = 0.0f, height = 0.0f;
    CSToLua::GetCanvasSize(width, height);
    const Ref<RectTransform> rect = RectTransform::Of(canvas->gameObject().Get());
    Require(static_cast<bool>(rect), "the canvas's rectangle node");
    rect->set_sizeDelta({width, height});
    // The scale cancels the height chosen by GetCanvasSize. A 1080 by 2400 screen gives a height
    // of 1666.67, so the scale is 1334 / 1666.67 * 0.01 = 0.008004, and 1666.67 * 0.008004 is
    // 13.34 again. When the height is 1334 the scale is exactly the 0.01 factor. All three axes
    // share it, so nothing is stretched.
    const float scale = kDesignHeight / height * 0.01f;
    rect->set_localScale({scale, scale, scale});
}

} // namespace

void CSToLua::GetCanvasSize(float& width, float& height) {
    // Converted before dividing, because integer division would cut the ratio below down to a
    // whole number.
    const float screenWidth = static_cast<float>(Screen::width());
    const float screenHeight = static_cast<float>(Screen::height());
    // No screen yet: the design size, never an infinity or NaN.
    if (!(screenWidth > 0.0f) || !(screenHeight > 0.0f)) {
        width = kDesignWidth;
        height = kDesignHeight;
        return;
    }
    // A screen flatter than the design keeps the design height and gains width: 1536 by 2048 has a
    // ratio of 1.333, so the width becomes 1334 / 2048 * 1536 = 1000.5.
    if (screenHeight / screenWidth < kDesignRatio) {
        height = kDesignHeight;
        width = kDesignHeight / screenHeight * screenWidth;
    } else {
        // A screen at least as tall in shape as the design keeps the design width and gains
        // height: 1080 by 2400 gives 750 / 1080 * 2400 = 1666.67.
        width = kDesignWidth;
        height = kDesignWidth / screenWidth * screenHeight;
    }
}

// A missing canvas throws here, while SetCanvasCamera quietly returns for one.
void CSToLua::UpdateCanvas(const Ref<Canvas>& canvas) {
    Require(static_cast<bool>(canvas), "the canvas");
    canvas->set_renderMode(RenderMode::WorldSpace);
    FitDesign(canvas);
}

void CSToLua::SetCanvasCamera(const Ref<Canvas>& canvas, const Ref<Camera>& camera, int32_t sortingOrder, float z) {
    if (!canvas) return;
    const bool main = camera == Camera::main();
    // Only the main camera gets a screen-space canvas. With another camera the canvas stands in
    // the world and has to be placed and sized by hand further down.
    canvas->set_renderMode(main ? RenderMode::ScreenSpaceCamera : RenderMode::WorldSpace);
    canvas->set_worldCamera(camera);
    canvas->set_sortingOrder(sortingOrder);
    // For the main camera z is ignored, and position, size and scale stay as they are.
    if (main) return;
    if (const Ref<RectTransform> rect = RectTransform::Of(canvas->gameObject().Get()))
        rect->set_anchoredPosition3D({0.0f, 0.0f, z});
    // Needs the rectangle node: FitDesign throws if the canvas has none, although the placement
    // above just skips it.
    FitDesign(canvas);
}

void CSToLua::SetCanvasRefResolution(const Ref<UI::CanvasScaler>& scaler, float x, float y) {
    if (scaler) scaler->set_referenceResolution({x, y});
}

// Puts the rectangle's corners on its anchors. The anchors themselves are not written, so the
// final area depends on how they were set before the call.
void CSToLua::ResetRectTransformCorner(const Ref<RectTransform>& rect) {
    Require(static_cast<bool>(rect), "the rectangle node");
    // The offsets below carry only x and y, so depth has to be cleared here.
    rect->set_anchoredPosition3D(Vector3::zero());
    rect->set_offsetMin({0.0f, 0.0f});
    rect->set_offsetMax({0.0f, 0.0f});
    rect->set_localScale(Vector3::one());
}
void CSToLua::ResetRectTransformCorner(const Ref<Transform>& node) { ResetRectTransformCorner(RectOf(node)); }

// Unlike the corner version this moves the anchors, both to the middle of the parent, and writes
// no offsets or size.
void CSToLua::ResetRectTransformCenter(const Ref<RectTransform>& rect) {
    Require(static_cast<bool>(rect), "the rectangle node");
    rect->set_anchoredPosition3D(Vector3::zero());
    rect->set_anchorMin({0.5f, 0.5f});
    rect->set_anchorMax({0.5f, 0.5f});
    rect->set_localScale(Vector3::one());
}
void CSToLua::ResetRectTransformCenter(const Ref<Transform>& node) { ResetRectTransformCenter(RectOf(node)); }

void CSToLua::GetInsets(const Ref<RectTransform>& rect, int32_t& left, int32_t& top, int32_t& width,
                        int32_t& height) {
    // Cleared first, so a missing rectangle reports an empty area at the origin and no stale
    // caller values survive.
    left = top = width = height = 0;
    if (!rect) return;
    const std::array<Vector3, 4> corners = rect->GetWorldCorners();
    const Ref<Camera> camera = ComponentExtensions::GetCamera(rect.Cast<Component>());
    // Corner 1 is used as the top left and corner 3 as the bottom right; the other two are not
    // needed for an upright box.
    const Vector2 topLeft = RectTransformUtility::WorldToScreenPoint(camera, corners[1]);
    const Vector2 bottomRight = RectTransformUtility::WorldToScreenPoint(camera, corners[3]);
    left = System::SaturatingToInt32(topLeft.x);
    // Screen y grows upwards, but the inset is counted down from the upper edge. With a screen
    // height of 1334, a top at y 1234 and a bottom at y 1034, top is 100 and height is 200.
    top = System::SaturatingToInt32(static_cast<float>(Screen::height()) - topLeft.y);
    width = System::SaturatingToInt32(bottomRight.x - topLeft.x);
    height = System::SaturatingToInt32(topLeft.y - bottomRight.y);
}

std::vector<Vector3> CSToLua::GetWorldCorners(const Ref<RectTransform>& rect) {
    Require(static_cast<bool>(rect), "the rectangle node");
    const std::array<Vector3, 4> corners = rect->GetWorldCorners();
    return std::vector<Vector3>(corners.begin(), corners.end());
}

bool CSToLua::RectangleContainsScreenPoint(const Ref<RectTransform>& rect, float x, float y,
                                           const Ref<Camera>& camera) {
    return rect && RectTransformUtility::RectangleContainsScreenPoint(rect, {x, y}, camera);
}

bool CSToLua::ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, float x, float y,
                                                 const Ref<Camera>& camera, float& localX, float& localY) {
    // The outputs are zeroed up front and filled only after success, so a false result always
    // comes with 0, 0.
    localX = localY = 0.0f;
    Vector2 local;
    if (!rect || !RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {x, y}, camera, local)) return false;
    localX = local.x;
    localY = local.y;
    return true;
}

bool CSToLua::ScreenPointToWorldPointInRectangle(const Ref<RectTransform>& rect, float x, float y,
                                                 const Ref<Camera>& camera, float& worldX, float& worldY) {
    worldX = worldY = 0.0f;
    Vector3 world;
    if (!rect || !RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, {x, y}, camera, world)) return false;
    // Only x and y go back to the caller; the depth of the hit point is dropped.
    worldX = world.x;
    worldY = world.y;
    return true;
}

void CSToLua::WorldToScreenPoint(const Ref<Camera>& camera, float x, float y, float z, float& screenX,
                                 float& screenY) {
    const Vector2 screen = RectTransformUtility::WorldToScreenPoint(camera, {x, y, z});
    screenX = screen.x;
    screenY = screen.y;
}

void CSToLua::ScreenToWorldPoint(const Ref<Camera>& camera, float x, float y, float& worldX, float& worldY) {
    worldX = worldY = 0.0f;
    if (!camera) return;
    // The third value is the depth in front of the camera. For a camera at z -10 looking straight
    // along the z axis it is 10, which lands the point on the plane z = 0.
    const Vector3 world = camera->ScreenToWorldPoint({x, y, -camera->transform()->position().z});
    worldX = world.x;
    worldY = world.y;
}

// The shorter overloads fill in what the caller left out and pass the call on: this one supplies z
// = 0, the next one discards the world z, and the last does the work. A missing node therefore
// gives zeros in all three.
void CSToLua::TransformPoint(const Ref<Transform>& node, float x, float y, float& worldX, float& worldY) {
    TransformPoint(node, x, y, 0.0f, worldX, worldY);
}

void CSToLua::TransformPoint(const Ref<Transform>& node, float x, float y, float z, float& worldX, float& worldY) {
    float worldZ = 0.0f;
    TransformPoint(node, x, y, z, worldX, worldY, worldZ);
}

void CSToLua::TransformPoint(const Ref<Transform>& node, float x, float y, float z, float& worldX, float& worldY,
                             float& worldZ) {
    worldX = worldY = worldZ = 0.0f;
    if (!node) return;
    const Vector3 world = node->TransformPoint({x, y, z});
    worldX = world.x;
    worldY = world.y;
    worldZ = world.z;
}

} // namespace LuaFramework
