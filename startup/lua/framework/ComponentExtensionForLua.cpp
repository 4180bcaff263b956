/*
 * Reads and writes single properties of engine components from plain numbers, keeping no state
 * between calls. The engine takes whole vectors and colours, so a setter for one coordinate reads
 * the present value, swaps one part and writes the whole back. Colours arrive as floats, as bytes
 * through FromBytes or as hex text through ParseHex, and end in the same component setters. The
 * camera functions fetch the stack through StackOf and edit the engine's own list in place.
 * Components come in as references, so the caller must have a live object before calling.
 */
#include "startup/lua/framework/ComponentExtensionForLua.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/math/ColorUtility.h"
#include "kiln/engine/render/AdditionalCameraData.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/MaterialPropertyBlock.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/ui/Graphic.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Shadow.h"

#include <algorithm>
#include <string>

namespace LuaFramework {

using namespace KilnEngine;

namespace {

// Dividing by a float constant matters: 128 becomes about 0.502, where integer division would give
// 0. 255 becomes exactly 1.
Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// Puts "#" in front when it is missing, so "FF0000" and "#FF0000" parse alike. An empty text
// becomes a lone "#" and is left to the parser to judge. Callers use color only when the result is
// true.
bool ParseHex(std::string_view colorHex, Color& color) {
    std::string text;
    if (colorHex.empty() || colorHex.front() != '#') text.push_back('#');
    text.append(colorHex);
    return ColorUtility::TryParseHtmlString(text, color);
}

// Returns a borrowed pointer, null when the camera has no additional data. The stack functions
// below test it and use it within the same call; it should not be kept.
Rendering::AdditionalCameraData* StackOf(Camera& camera) {
    return camera.GetComponent<Rendering::AdditionalCameraData>().TryGet();
}

} // namespace

void ComponentExtensionForLua::SetColor(UI::Graphic& graphic, float r, float g, float b, float a) {
    graphic.set_color(Color(r, g, b, a));
}
void ComponentExtensionForLua::SetColor32(UI::Graphic& graphic, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    graphic.set_color(FromBytes(r, g, b, a));
}
void ComponentExtensionForLua::SetColorHex(UI::Graphic& graphic, std::string_view colorHex) {
    Color color;
    if (ParseHex(colorHex, color)) graphic.set_color(color);
}
// Reads the whole colour first so that red, green and blue stay as they are.
void ComponentExtensionForLua::SetAlpha(UI::Graphic& graphic, float a) {
    Color color = graphic.color();
    color.a = a;
    graphic.set_color(color);
}
// Scales the byte to 0..1 and goes through SetAlpha: 51 gives 0.2.
void ComponentExtensionForLua::SetAlpha32(UI::Graphic& graphic, uint8_t a) { SetAlpha(graphic, a / 255.0f); }

void ComponentExtensionForLua::SetColor(UI::Outline& outline, float r, float g, float b, float a) {
    outline.set_effectColor(Color(r, g, b, a));
}
void ComponentExtensionForLua::SetColor32(UI::Outline& outline, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    outline.set_effectColor(FromBytes(r, g, b, a));
}

void ComponentExtensionForLua::SetColor(SpriteRenderer& renderer, float r, float g, float b, float a) {
    renderer.set_color(Color(r, g, b, a));
}
void ComponentExtensionForLua::SetColor32(SpriteRenderer& renderer, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    renderer.set_color(FromBytes(r, g, b, a));
}
void ComponentExtensionForLua::SetColorHex(SpriteRenderer& renderer, std::string_view colorHex) {
    Color color;
    if (ParseHex(colorHex, color)) renderer.set_color(color);
}
void ComponentExtensionForLua::SetSize(SpriteRenderer& renderer, float x, float y) { renderer.set_size({x, y}); }
// The height is read at the moment of the call and written back with the new width; SetSizeY does
// the reverse.
void ComponentExtensionForLua::SetSizeX(SpriteRenderer& renderer, float x) {
    renderer.set_size({x, renderer.size().y});
}
void ComponentExtensionForLua::SetSizeY(SpriteRenderer& renderer, float y) {
    renderer.set_size({renderer.size().x, y});
}
void ComponentExtensionForLua::GetSize(SpriteRenderer& renderer, float& x, float& y) {
    const Vector2 size = renderer.size();
    x = size.x;
    y = size.y;
}

// Writes the colour into the given block under the property name; a text that does not parse
// leaves an earlier value under that name in place.
void ComponentExtensionForLua::SetColorHex(MaterialPropertyBlock& block, std::string_view name,
                                           std::string_view colorHex) {
    Color color;
    if (ParseHex(colorHex, color)) block.SetColor(name, color);
}

// Attaches the node and resets it to unit scale, no rotation and zero position under the new
// parent.
void ComponentExtensionForLua::SetParentDefaultTRS(Transform& trans, const Ref<Transform>& parent) {
    // The parent comes first because the local values below are relative to it; set earlier, they
    // would describe a place under the old parent.
    trans.SetParent(parent);
    trans.set_localScale(Vector3::one());
    trans.set_localRotation(Quaternion::identity());
    trans.set_localPosition(Vector3::zero());
    // The cast gives null for a plain node, which then skips this step. For a rectangle node the
    // anchored position is set last, so it has the final word over the local position above.
    if (auto* rect = dynamic_cast<RectTransform*>(&trans)) rect->set_anchoredPosition(Vector2(0, 0));
}
// Unlike SetParentDefaultTRS, this leaves the local rotation untouched, and one number scales all
// three axes.
void ComponentExtensionForLua::SetParentWithTS(Transform& trans, const Ref<Transform>& parent, float lx, float ly,
                                               float lz, float scale) {
    trans.SetParent(parent);
    trans.set_localPosition({lx, ly, lz});
    trans.set_localScale({scale, scale, scale});
    if (auto* rect = dynamic_cast<RectTransform*>(&trans)) rect->set_anchoredPosition(Vector2(0, 0));
}

void ComponentExtensionForLua::SetPosition(Transform& trans, float x, float y, float z) {
    trans.set_position({x, y, z});
}
// Depth is read back and rewritten: a node at (1, 2, 3) given 5 and 6 moves to (5, 6, 3).
void ComponentExtensionForLua::SetPosition(Transform& trans, float x, float y) {
    trans.set_position({x, y, trans.position().z});
}
void ComponentExtensionForLua::GetPosition(Transform& trans, float& x, float& y, float& z) {
    const Vector3 p = trans.position();
    x = p.x;
    y = p.y;
    z = p.z;
}
// For callers that need no depth; z is read with the rest and dropped.
void ComponentExtensionForLua::GetPosition(Transform& trans, float& x, float& y) {
    const Vector3 p = trans.position();
    x = p.x;
    y = p.y;
}
void ComponentExtensionForLua::SetLocalPosition(Transform& trans, float x, float y, float z) {
    trans.set_localPosition({x, y, z});
}
void ComponentExtensionForLua::SetLocalPosition(Transform& trans, float x, float y) {
    trans.set_localPosition({x, y, trans.localPosition().z});
}
// The counterpart of the two-coordinate SetLocalPosition: x and y stay and only depth changes.
void ComponentExtensionForLua::SetLocalPositionZ(Transform& trans, float z) {
    const Vector3 p = trans.localPosition();
    trans.set_localPosition({p.x, p.y, z});
}
void ComponentExtensionForLua::GetLocalPosition(Transform& trans, float& x, float& y, float& z) {
    const Vector3 p = trans.localPosition();
    x = p.x;
    y = p.y;
    z = p.z;
}
void ComponentExtensionForLua::GetLocalPosition(Transform& trans, float& x, float& y) {
    const Vector3 p = trans.localPosition();
    x = p.x;
    y = p.y;
}
float ComponentExtensionForLua::GetLocalPositionX(Transform& trans) { return trans.localPosition().x; }
float ComponentExtensionForLua::GetLocalPositionY(Transform& trans) { return trans.localPosition().y; }
float ComponentExtensionForLua::GetLocalPositionZ(Transform& trans) { return trans.localPosition().z; }
void ComponentExtensionForLua::SetLocalScale(Transform& trans, float x, float y, float z) {
    trans.set_localScale({x, y, z});
}
void ComponentExtensionForLua::SetLocalScale(Transform& trans, float x, float y) {
    trans.set_localScale({x, y, trans.localScale().z});
}
float ComponentExtensionForLua::GetLocalScaleX(Transform& trans) { return trans.localScale().x; }
float ComponentExtensionForLua::GetLocalScaleY(Transform& trans) { return trans.localScale().y; }
void ComponentExtensionForLua::SetLocalEulerAngles(Transform& trans, float x, float y, float z) {
    trans.set_localEulerAngles({x, y, z});
}
// Goes through Euler angles: all three are read, z is replaced and the set is written back, so x
// and y are whatever the engine reports at that moment.
void ComponentExtensionForLua::SetLocalEulerAnglesZ(Transform& trans, float z) {
    Vector3 angles = trans.localEulerAngles();
    angles.z = z;
    trans.set_localEulerAngles(angles);
}
float ComponentExtensionForLua::GetLocalEulerAnglesZ(Transform& trans) { return trans.localEulerAngles().z; }

void ComponentExtensionForLua::SetAnchoredPosition(RectTransform& rt, float x, float y) {
    rt.set_anchoredPosition({x, y});
}
// Keeps the present y, so x and y can be driven by separate calls without overwriting each other.
void ComponentExtensionForLua::SetAnchoredPositionX(RectTransform& rt, float x) {
    rt.set_anchoredPosition({x, rt.anchoredPosition().y});
}
void ComponentExtensionForLua::SetAnchoredPositionY(RectTransform& rt, float y) {
    rt.set_anchoredPosition({rt.anchoredPosition().x, y});
}
void ComponentExtensionForLua::GetAnchoredPosition(RectTransform& rt, float& x, float& y) {
    const Vector2 p = rt.anchoredPosition();
    x = p.x;
    y = p.y;
}
float ComponentExtensionForLua::GetAnchoredPositionX(RectTransform& rt) { return rt.anchoredPosition().x; }
float ComponentExtensionForLua::GetAnchoredPositionY(RectTransform& rt) { return rt.anchoredPosition().y; }
void ComponentExtensionForLua::SetSizeDelta(RectTransform& rt, float width, float height) {
    rt.set_sizeDelta({width, height});
}
// Changes the width part of the size delta only; the height part is read and written back.
void ComponentExtensionForLua::SetSizeDeltaX(RectTransform& rt, float width) {
    rt.set_sizeDelta({width, rt.sizeDelta().y});
}
void ComponentExtensionForLua::SetSizeDeltaY(RectTransform& rt, float height) {
    rt.set_sizeDelta({rt.sizeDelta().x, height});
}
void ComponentExtensionForLua::GetSizeDelta(RectTransform& rt, float& width, float& height) {
    const Vector2 size = rt.sizeDelta();
    width = size.x;
    height = size.y;
}
float ComponentExtensionForLua::GetSizeDeltaX(RectTransform& rt) { return rt.sizeDelta().x; }
float ComponentExtensionForLua::GetSizeDeltaY(RectTransform& rt) { return rt.sizeDelta().y; }
// The two anchor corners are set independently and written as given; keeping the minimum at or
// below the maximum is up to the caller.
void ComponentExtensionForLua::SetAnchorMin(RectTransform& rt, float x, float y) { rt.set_anchorMin({x, y}); }
void ComponentExtensionForLua::SetAnchorMax(RectTransform& rt, float x, float y) { rt.set_anchorMax({x, y}); }

// If a fade from A to B is running and C is asked for, the animator is first put fully into B, and
// the new fade then runs from B to C.
void ComponentExtensionForLua::ForceCrossFade(Animator& animator, std::string_view name, float transitionDuration,
                                              int layer, float normalizedTime) {
    // A step of zero seconds moves no animation forward, but lets the animator take up earlier
    // requests before the query below looks for a next state.
    animator.Update(0.0f);
    const AnimatorStateInfo next = animator.GetNextAnimatorStateInfo(layer);
    // A zero hash means that there is no next state, so no transition is running and the fade can
    // start directly.
    if (next.fullPathHash != 0) {
        animator.Play(next.name, layer);
        // Applies the jump at once, so that the fade below starts from the state just entered and
        // not from the interrupted transition.
        animator.Update(0.0f);
    }
    animator.CrossFade(name, transitionDuration, layer, normalizedTime);
}

// Puts the camera at the given place, moving it if it is already there. The index is checked
// before the camera data, so a negative one throws even for a camera without a stack.
void ComponentExtensionForLua::AddCameraToStack(Camera& camera, const Ref<Camera>& newCamera, int index) {
    if (index < 0) throw System::ArgumentOutOfRangeException("index: must not be negative");
    Rendering::AdditionalCameraData* data = StackOf(camera);
    if (!data) return;
    // A reference to the component's own list: the edits below take effect directly, and a copy
    // would lose them.
    std::vector<Ref<Camera>>& stack = data->cameraStack();
    const auto there = std::find(stack.begin(), stack.end(), newCamera);
    // Removing the old entry first keeps the camera from appearing twice, and means that the index
    // counts places in the list without it. In [A, B, C], adding A at 1 gives [B, A, C].
    if (there != stack.end()) stack.erase(there);
    // An index at or past the end appends: in [A, B, C], adding A at 2 leaves [B, C] after the
    // removal, so A goes last. The cast to an unsigned type relies on the negative check above.
    if (static_cast<size_t>(index) < stack.size()) stack.insert(stack.begin() + index, newCamera);
    else stack.push_back(newCamera);
}
// Removes the first matching entry and closes the gap, so later cameras move down one place. A
// camera that is not in the stack changes nothing.
void ComponentExtensionForLua::RemoveCameraFromStack(Camera& camera, const Ref<Camera>& target) {
    Rendering::AdditionalCameraData* data = StackOf(camera);
    if (!data) return;
    std::vector<Ref<Camera>>& stack = data->cameraStack();
    const auto at = std::find(stack.begin(), stack.end(), target);
    if (at != stack.end()) stack.erase(at);
}
// Empties the list but leaves the additional camera data in place, so AddCameraToStack can fill it
// again.
void ComponentExtensionForLua::RemoveAllCamerasInStack(Camera& camera) {
    if (Rendering::AdditionalCameraData* data = StackOf(camera)) data->cameraStack().clear();
}

} // namespace LuaFramework
