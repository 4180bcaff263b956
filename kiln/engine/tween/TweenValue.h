#pragma once
// TweenValue<T>: how a tweened value moves from `from` to `to` at a fraction
// t of the way (t may leave 0..1 when the ease overshoots), and how an
// incremental loop goes on from the end by the same change.
//
// Texts: the end text replaces the start text character by character (code
// points, so no character is cut in half): with n the length of the longer
// of the two and k = round(t * n), the first k characters of the end text
// followed by the start text's characters from k on. From "" that is the end
// text growing; at t = 1 it is the end text.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"

#include <cmath>
#include <string>

namespace KilnEngine::Tweening {

template <class T>
struct TweenValue;

template <>
struct TweenValue<float> {
    static constexpr bool Incremental = true;
    static float Lerp(float from, float to, float t) { return from + (to - from) * t; }
    static float Next(float from, float to) { return to + (to - from); }
};

template <>
struct TweenValue<double> {
    static constexpr bool Incremental = true;
    static double Lerp(double from, double to, float t) { return from + (to - from) * t; }
    static double Next(double from, double to) { return to + (to - from); }
};

template <>
struct TweenValue<int> {
    static constexpr bool Incremental = true;
    static int Lerp(int from, int to, float t) {
        return static_cast<int>(std::lround(static_cast<double>(from) + (static_cast<double>(to) - from) * t));
    }
    static int Next(int from, int to) { return to + (to - from); }
};

template <>
struct TweenValue<Vector2> {
    static constexpr bool Incremental = true;
    static Vector2 Lerp(const Vector2& from, const Vector2& to, float t) { return from + (to - from) * t; }
    static Vector2 Next(const Vector2& from, const Vector2& to) { return to + (to - from); }
};

template <>
struct TweenValue<Vector3> {
    static constexpr bool Incremental = true;
    static Vector3 Lerp(const Vector3& from, const Vector3& to, float t) { return from + (to - from) * t; }
    static Vector3 Next(const Vector3& from, const Vector3& to) { return to + (to - from); }
};

template <>
struct TweenValue<Color> {
    static constexpr bool Incremental = true;
    static Color Lerp(const Color& from, const Color& to, float t) {
        return Color(from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
                     from.a + (to.a - from.a) * t);
    }
    static Color Next(const Color& from, const Color& to) {
        return Color(to.r + (to.r - from.r), to.g + (to.g - from.g), to.b + (to.b - from.b), to.a + (to.a - from.a));
    }
};

template <>
struct TweenValue<std::string> {
    static constexpr bool Incremental = false;
    static std::string Lerp(const std::string& from, const std::string& to, float t);
    static std::string Next(const std::string&, const std::string& to) { return to; }
};

} // namespace KilnEngine::Tweening
