#pragma once
// AnimationCurve: a value over time through keys with tangents. Between two
// keys the curve is the cubic Hermite of their values and of the left key's
// out tangent and the right key's in tangent (slopes per second); an
// infinite tangent holds the left value up to the next key (a step). Before
// the first key and after the last, preWrapMode/postWrapMode decide: Clamp
// holds the end value, Loop repeats the keyed span, PingPong runs it back
// and forth. No keys read 0, one key its value.

#include <vector>

namespace KilnEngine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float in, float out)
        : time(time_), value(value_), inTangent(in), outTangent(out) {}
};

enum class WrapMode { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const noexcept { return m_Keys; }
    void set_keys(std::vector<Keyframe> value);
    int length() const noexcept { return static_cast<int>(m_Keys.size()); }
    // The index of the new key; -1 (nothing added) when a key has that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Index out of range: System::ArgumentOutOfRangeException.
    int MoveKey(int index, const Keyframe& key);
    void RemoveKey(int index);

    WrapMode preWrapMode() const noexcept { return m_PreWrap; }
    void set_preWrapMode(WrapMode value) noexcept { m_PreWrap = value; }
    WrapMode postWrapMode() const noexcept { return m_PostWrap; }
    void set_postWrapMode(WrapMode value) noexcept { m_PostWrap = value; }

private:
    float Wrap(float time) const;
    void Sort();

    std::vector<Keyframe> m_Keys;
    WrapMode m_PreWrap = WrapMode::Clamp;
    WrapMode m_PostWrap = WrapMode::Clamp;
};

} // namespace KilnEngine
