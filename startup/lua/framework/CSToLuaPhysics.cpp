// CSToLua: 2D physics, lines, sprite geometry and animator queries.

#include "startup/lua/framework/CSToLua.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/effects/Animator.h"
#include "kiln/engine/effects/RuntimeAnimatorController.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"
#include "kiln/engine/render/LineRenderer.h"

#include <string>

namespace LuaFramework {

using namespace KilnEngine;

namespace {

// Turns an empty Ref into an exception that names the missing object. ChangeSprite, OverlapPoint,
// SetCollisionDetectionMode and TryGetCurrentAnimNormalizedTime use it; the other functions here
// answer a missing object with a default value or by doing nothing.
void Require(bool present, const char* what) {
    if (!present) throw System::NullReferenceException(std::string(what) + " is missing or destroyed");
}

} // namespace

// Replaces the sprite's mesh with a polygon whose corners are given relative to the texture's
// centre, in world units. The checks run in order, so fewer than three points return quietly even
// when the sprite is missing.
void CSToLua::ChangeSprite(const Ref<Sprite>& sprite, const std::vector<float>& x, const std::vector<float>& y) {
    const size_t n = x.size();
    if (n < 3) return;
    Require(static_cast<bool>(sprite), "the sprite");
    // Scripts pass the arrays: a short one is their error, not a read past its end.
    if (y.size() < n) throw System::ArgumentException("ChangeSprite: y has fewer entries than x");
    // Triangle indices are 16 bits wide; at the limit of 65535 points the highest index is 65534,
    // which still fits.
    if (n > 65535) throw System::ArgumentException("ChangeSprite: too many points");
    const Ref<Texture2D> texture = sprite->texture();
    Require(static_cast<bool>(texture), "the sprite's texture");
    const float ppu = sprite->pixelsPerUnit();
    const float halfWidth = static_cast<float>(texture->width()) / 2.0f;
    const float halfHeight = static_cast<float>(texture->height()) / 2.0f;
    std::vector<Vector2> vertices(n);
    // World units become texture pixels, measured from the middle. With a 200 by 100 texture and
    // 100 pixels per unit, the point (0.5, -0.25) lands on (150, 25).
    for (size_t i = 0; i < n; ++i) vertices[i] = {halfWidth + ppu * x[i], halfHeight + ppu * y[i]};
    std::vector<uint16_t> triangles;
    // The early return for n below 3 keeps this unsigned subtraction from wrapping.
    triangles.reserve(3 * (n - 2));
    // A fan around point 0: five points give (0,1,2), (0,2,3) and (0,3,4). The points must follow
    // the outline in order, and point 0 must see the whole shape, as it does in a convex one;
    // otherwise triangles overlap or cover ground outside it.
    for (size_t i = 1; i + 1 < n; ++i) {
        triangles.push_back(0);
        triangles.push_back(static_cast<uint16_t>(i));
        triangles.push_back(static_cast<uint16_t>(i + 1));
    }
    sprite->OverrideGeometry(vertices, triangles);
}

bool CSToLua::OverlapPoint(const Ref<Collider2D>& collider, float x, float y) {
    Require(static_cast<bool>(collider), "the collider");
    return collider->OverlapPoint({x, y});
}

// Accepts 1 for continuous and 0 for discrete; another number leaves the body's mode as it was.
void CSToLua::SetCollisionDetectionMode(const Ref<Rigidbody2D>& body, int32_t mode) {
    Require(static_cast<bool>(body), "the rigid body");
    if (mode == 1) body->set_collisionDetectionMode(CollisionDetectionMode2D::Continuous);
    else if (mode == 0) body->set_collisionDetectionMode(CollisionDetectionMode2D::Discrete);
}

void CSToLua::GetRigidbody2DVelocity(const Ref<Rigidbody2D>& body, float& x, float& y) {
    // Both outputs are cleared before the body is checked, so a missing body reads as standing
    // still.
    x = y = 0.0f;
    if (!body) return;
    const Vector2 velocity = body->velocity();
    x = velocity.x;
    y = velocity.y;
}

void CSToLua::SetRigidbody2DVelocity(const Ref<Rigidbody2D>& body, float x, float y) {
    if (body) body->set_velocity({x, y});
}

// A missing line is ignored before the index is looked at, but an index outside an existing line
// throws. The point count must therefore be set before points are written; the z of the point
// becomes 0.
void CSToLua::SetLineRenderer(const Ref<LineRenderer>& line, int32_t index, float x, float y) {
    if (!line) return;
    if (index < 0 || index >= line->positionCount())
        throw System::ArgumentOutOfRangeException("SetLineRenderer: index " + std::to_string(index) +
                                                  " outside the line's " + std::to_string(line->positionCount()) +
                                                  " points");
    line->SetPosition(index, {x, y, 0.0f});
}

// Scans the controller's clips in order and takes the first with an exactly equal name. A result
// of 0 can mean no animator, no controller or no such clip.
float CSToLua::GetAnimationClipLength(const Ref<Animator>& animator, std::string_view clipName) {
    if (!animator || !animator->runtimeAnimatorController()) return 0.0f;
    for (const Ref<AnimationClip>& clip : animator->runtimeAnimatorController()->animationClips()) {
        if (clip && clip->name() == clipName) return clip->length();
    }
    return 0.0f;
}

// The answer is the name of the controller's first clip, whatever state is playing now. It is
// empty without a controller or clips, or when the first entry is null.
std::optional<std::string> CSToLua::GetAnimatorStateName(const Ref<Animator>& animator) {
    if (!animator || !animator->runtimeAnimatorController()) return std::nullopt;
    const auto& clips = animator->runtimeAnimatorController()->animationClips();
    if (clips.empty() || !clips.front()) return std::nullopt;
    return clips.front()->name();
}

// True once the state on layer 0 has reached the given time, equality included. A missing animator
// gives false for any time, even 0.
bool CSToLua::isAnimatorNormalizedTime(const Ref<Animator>& animator, float time) {
    if (!animator) return false;
    return time <= animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
}

float CSToLua::TryGetCurrentAnimNormalizedTime(const Ref<Animator>& animator, std::string_view stateName,
                                               int32_t layer) {
    Require(static_cast<bool>(animator), "the animator");
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(layer);
    // -1 tells the caller that the layer is in another state, apart from a 0 at the start of the
    // named one.
    return info.IsName(stateName) ? info.normalizedTime : -1.0f;
}

} // namespace LuaFramework
