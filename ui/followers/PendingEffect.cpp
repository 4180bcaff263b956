/*
 * Records the graphics' colours in Awake, then hands them round the row as goals that Update eases
 * toward. The colour lists match _graphics by index, so Awake has to run first; OnEnable restarts
 * the cycle from the recorded colours.
 */
#include "ui/followers/PendingEffect.h"

#include "kiln/engine/Time.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/math/Mathf.h"

using namespace KilnEngine;

namespace UC {

void PendingEffect::Awake() {
    _srcColors.clear();
    // An empty slot still records a default colour, which keeps the indices aligned and takes its
    // turn in the cycle.
    for (const Ref<UI::Graphic>& graphic : _graphics) _srcColors.push_back(graphic ? graphic->color() : Color());
    _dstColors.assign(_srcColors.size(), Color());
}

void PendingEffect::OnEnable() {
    _dstColors = _srcColors;
    for (size_t i = 0; i < _graphics.size() && i < _srcColors.size(); ++i)
        if (_graphics[i]) _graphics[i]->set_color(_srcColors[i]);
    _duration = 0.0f;
    _colorOffset = 0;
}

void PendingEffect::Update() {
    const size_t n = _srcColors.size();
    if (n == 0) return;
    const float dt = Time::deltaTime();
    _duration += dt;
    if (_duration >= _interval) {
        // Keeping the remainder stops the rhythm from drifting. One step is taken per frame at
        // most, so a long frame is caught up over the following ones.
        _duration -= _interval;
        ++_colorOffset;
        // With colours A, B, C and offset 1 the goals are B, C, A.
        for (size_t i = 0; i < n; ++i) _dstColors[i] = _srcColors[(static_cast<size_t>(_colorOffset) + i) % n];
    }
    // No easing time (or a zero frame over one): the goal at once, never 0/0.
    const float t = _lerpTime <= 0.0f ? 1.0f : Mathf::Clamp01(dt / _lerpTime);
    for (size_t i = 0; i < n && i < _graphics.size(); ++i) {
        const Ref<UI::Graphic>& graphic = _graphics[i];
        if (!graphic) continue;
        const Color c = graphic->color();
        const Color goal = _dstColors[i];
        // The share applies to the gap still left, not to the whole change: a frame of 0.02 with
        // _lerpTime 0.1 closes a fifth of it.
        graphic->set_color(c + (goal - c) * t);
    }
}

void PendingEffect::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void PendingEffect::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<PendingEffect>(TypeName, S::Field("_graphics", &PendingEffect::_graphics),
                               S::Field("_interval", &PendingEffect::_interval),
                               S::Field("_lerpTime", &PendingEffect::_lerpTime));
}

} // namespace UC
