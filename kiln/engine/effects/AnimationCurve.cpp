/*
 * Holds keys in time order and reads a value by mapping the time into the keyed span, finding the
 * two neighbouring keys by binary search and blending them. AddKey and Evaluate both search that
 * way, so every change to the keys has to leave them sorted. Keys handed over in bulk may share a
 * time, whereas AddKey refuses a duplicate.
 */
#include "kiln/engine/effects/AnimationCurve.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace KilnEngine {

namespace {

void CheckIndex(int index, size_t count) {
    if (index < 0 || static_cast<size_t>(index) >= count)
        throw System::ArgumentOutOfRangeException("Key index " + std::to_string(index) + " is outside the curve's " +
                                                  std::to_string(count) + " keys");
}

// Tangents are slopes per second, so they are scaled by the span to match s, which runs from 0 to
// 1. For keys (0, 0) and (2, 10) with slope 5, time 1 gives s = 0.5 and 1.25 + 5 - 1.25 = 5.
float Hermite(const Keyframe& a, const Keyframe& b, float time) {
    const float span = b.time - a.time;
    if (!(span > 0.0f)) return a.value;
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : m_Keys(std::move(keys)) { Sort(); }

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero, so the slope is then taken as flat.
    const float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
    return AnimationCurve({Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Both tangents stay 0, which flattens the ends: going from 0 to 1, a quarter of the way reads
    // 0.15625.
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

void AnimationCurve::set_keys(std::vector<Keyframe> value) {
    m_Keys = std::move(value);
    Sort();
}

void AnimationCurve::Sort() {
    // Stable, so keys that share a time keep the order they were given in.
    std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.time)) return -1;
    const auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                                     [](const Keyframe& k, float t) { return k.time < t; });
    if (at != m_Keys.end() && at->time == key.time) return -1;
    const auto inserted = m_Keys.insert(at, key); // may move the keys: begin() only after it
    return static_cast<int>(inserted - m_Keys.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    CheckIndex(index, m_Keys.size());
    // The key leaves first, so that its old time cannot collide with itself. The index may change
    // with the new time.
    m_Keys.erase(m_Keys.begin() + index);
    const int added = AddKey(key);
    if (added >= 0) return added;
    // Another key already sits at that time: it is replaced.
    const auto at = std::find_if(m_Keys.begin(), m_Keys.end(), [&](const Keyframe& k) { return k.time == key.time; });
    *at = key;
    return static_cast<int>(at - m_Keys.begin());
}

void AnimationCurve::RemoveKey(int index) {
    CheckIndex(index, m_Keys.size());
    m_Keys.erase(m_Keys.begin() + index);
}

float AnimationCurve::Wrap(float time) const {
    const float first = m_Keys.front().time, last = m_Keys.back().time;
    const float span = last - first;
    const WrapMode mode = time < first ? m_PreWrap : m_PostWrap;
    if (!(span > 0.0f) || (time >= first && time <= last)) return time;
    switch (mode) {
    case WrapMode::Loop: {
        // fmod keeps the sign of its input, hence the correction: with keys from 1 to 3, time 0
        // gives -1, then 1, and reads at 2.
        float local = std::fmod(time - first, span);
        if (local < 0.0f) local += span;
        return first + local;
    }
    case WrapMode::PingPong: {
        // One full cycle is there and back. With keys from 0 to 2, time 3 lies on the way back and
        // reads at 4 - 3 = 1.
        float local = std::fmod(time - first, 2.0f * span);
        if (local < 0.0f) local += 2.0f * span;
        return first + (local <= span ? local : 2.0f * span - local);
    }
    default: return std::clamp(time, first, last);
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (m_Keys.empty() || std::isnan(time)) return 0.0f;
    if (m_Keys.size() == 1) return m_Keys.front().value;
    const float t = Wrap(time);
    if (t <= m_Keys.front().time) return m_Keys.front().value;
    if (t >= m_Keys.back().time) return m_Keys.back().value;
    // For a time strictly inside the span there is a key on either side. A time exactly on a key
    // makes that key the left one.
    const auto right = std::upper_bound(m_Keys.begin(), m_Keys.end(), t,
                                        [](float value, const Keyframe& k) { return value < k.time; });
    return Hermite(*(right - 1), *right, t);
}

} // namespace KilnEngine
