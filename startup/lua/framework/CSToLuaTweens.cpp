// CSToLua: tweens built from plain numbers. Each starts playing with the
// package's defaults and is handed back, so scripts set easing, delays and
// callbacks through the package's own operations.

#include "startup/lua/framework/CSToLua.h"

#include "kiln/base/Convert.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/tween/ComponentTween.h"
#include "kiln/engine/tween/Shortcuts.h"
#include "kiln/engine/tween/TweenManager.h"
#include "kiln/engine/tween/Virtual.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Text.h"

#include <cmath>
#include <string>

namespace LuaFramework {

using namespace KilnEngine;
namespace Tw = KilnEngine::Tweening;

namespace {

// The number a label shows: rounded down, as a whole number (saturated, NaN as 0).
std::string Whole(float value) { return std::to_string(System::SaturatingToInt64(std::floor(static_cast<double>(value)))); }

// Shared by DOText and DOTextEx, which differ only in the side the affix stands on. The number
// runs as a float and is floored for display, so a tween to 9.5 ends showing 9, and -0.5 shows as
// -1.
std::shared_ptr<Tw::Tween> NumberOnLabel(const Ref<UI::Text>& text, std::string affix, bool affixFirst,
                                         int32_t initVal, float targetVal, float duration) {
    Ref<UI::Text> label = text;
    // The start passes through float, which holds whole numbers exactly only up to 16777216; a
    // start of 16777217 begins one lower. The callback outlives this call, so it captures the
    // label and affix by value.
    auto tween = Tw::Virtual::Float(static_cast<float>(initVal), targetVal, duration,
                                    System::Action<float>([label, affix, affixFirst](float value) {
                                        // The label may be destroyed while the tween still runs;
                                        // later steps then do nothing.
                                        if (!label) return;
                                        label->set_text(affixFirst ? affix + Whole(value) : Whole(value) + affix);
                                    }));
    // Virtual::Float receives only numbers and a callback, so the label has to be named as the
    // tween's target separately.
    tween->SetTarget(text);
    return tween;
}

} // namespace

// The text follows the number: with "x" a value of 9.99 reads "9x".
std::shared_ptr<Tw::Tween> CSToLua::DOText(const Ref<UI::Text>& text, const std::string& defaultText, int32_t initVal,
                                           float targetVal, float duration) {
    return NumberOnLabel(text, defaultText, false, initVal, targetVal, duration);
}

// The text stands before the number: with "x" a value of 9.99 reads "x9".
std::shared_ptr<Tw::Tween> CSToLua::DOTextEx(const Ref<UI::Text>& text, const std::string& defaultText,
                                             int32_t initVal, float targetVal, float duration) {
    return NumberOnLabel(text, defaultText, true, initVal, targetVal, duration);
}

// No target is set and no object is checked between steps, unlike the label tweens above, so the
// callback must itself cope with objects that vanish while the tween plays.
std::shared_ptr<Tw::Tween> CSToLua::DOValue(float initVal, float targetVal, float duration,
                                            const System::Action<float>& callback) {
    return Tw::Virtual::Float(initVal, targetVal, duration, callback);
}

// The callback takes an int32_t, so scripts receive whole numbers and need no rounding of their
// own.
std::shared_ptr<Tw::Tween> CSToLua::DOIntegerValue(int32_t initVal, int32_t targetVal, float duration,
                                                   const System::Action<int32_t>& callback) {
    return Tw::Virtual::Int(initVal, targetVal, duration, callback);
}

std::shared_ptr<Tw::Tween> CSToLua::DOAnchorPos3D(const Ref<RectTransform>& rect, float x, float y, float z,
                                                  float duration, bool snapping) {
    return Tw::DOAnchorPos3D(rect, {x, y, z}, duration, snapping);
}

std::shared_ptr<Tw::Tween> CSToLua::DOMove(const Ref<RectTransform>& rect, float x, float y, float z, float duration,
                                           bool snapping) {
    // Takes a rectangle node but uses the general Transform tween, not the anchored-position one
    // that DOAnchorPos3D uses.
    return Tw::DOMove(rect.Cast<Transform>(), {x, y, z}, duration, snapping);
}

std::shared_ptr<Tw::Tween> CSToLua::DOLocalRotate(const Ref<Transform>& node, float x, float y, float z,
                                                  float duration, Tw::RotateMode mode) {
    return Tw::DOLocalRotate(node, {x, y, z}, duration, mode);
}

std::shared_ptr<Tw::Tween> CSToLua::DOScale(const Ref<Transform>& node, float x, float y, float z, float duration) {
    return Tw::DOScale(node, Vector3(x, y, z), duration);
}

std::shared_ptr<Tw::Tween> CSToLua::DOFillAmount(const Ref<UI::Image>& image, float endValue, float duration) {
    return Tw::DOFillAmount(image, endValue, duration);
}

// Tweens only the height of the sprite's size, between two given values.
std::shared_ptr<Tw::Tween> CSToLua::DOSpriteRendererSizeY(const Ref<SpriteRenderer>& renderer, float from, float to,
                                                          float duration) {
    // The setter reads the width afresh at each step, so a width changed elsewhere during the
    // tween survives. Storing it once at the start would write the old width back.
    auto tween = Tw::MakeComponentTween<float>(
        renderer, to, duration, [](const SpriteRenderer& r) { return r.size().y; },
        [](SpriteRenderer& r, float value) { r.set_size({r.size().x, value}); });
    // Replaces the start that the getter would supply. A renderer 2 high, called with from 0 and
    // to 5, runs from 0 to 5 and not from 2.
    tween->ChangeStartValue(from);
    return tween;
}

// Goes to the tween manager because the functions here keep no list of the tweens they hand out.
int32_t CSToLua::GlissaKillAll(bool complete) { return Tw::TweenManager::KillAll(complete); }

} // namespace LuaFramework
