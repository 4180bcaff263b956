/*
 * Two colour types that convert into each other implicitly, so either can be passed where the
 * other is expected, though going to bytes loses overshoot and precision. Arithmetic and
 * brightness live in Color, which borrows Vector4 for its comparisons and Mathf for clamping and
 * rounding. Color32 blends its bytes directly instead of passing through Color, so the two can
 * differ by one step. Neither type multiplies colour by alpha.
 */
#pragma once
// Colour values. Color holds linear floats (normally 0..1, not clamped, so
// HDR and arithmetic overshoot survive); Color32 holds bytes. Color -> Color32
// clamps to 0..1 and rounds to the nearest byte (halves to even, NaN -> 0);
// Color32 -> Color divides by 255. Color's operator== is approximate like
// Vector4's; Equals is exact. Color32 compares exactly.

#include "kiln/base/Exceptions.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/math/Vector4.h"

#include <cstdint>
#include <string>

namespace KilnEngine {

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    // Alpha starts at 0 too, so a default value is fully transparent black.
    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr uint8_t& operator[](int index) {
        switch (index) {
        case 0: return r;
        case 1: return g;
        case 2: return b;
        case 3: return a;
        default: throw System::ArgumentOutOfRangeException("Invalid Color32 index " + std::to_string(index));
        }
    }
    // The cast only reuses the switch above, including its throw for an index outside 0..3. The
    // channel is returned by value, so nothing is written to the const object.
    constexpr uint8_t operator[](int index) const { return const_cast<Color32&>(*this)[index]; }

    constexpr bool Equals(const Color32& other) const { return *this == other; }
    // "RGBA(255, 0, 0, 255)"
    std::string ToString() const;

    // Channels are truncated towards zero like a byte cast, and kept inside 0..255.
    static Color32 Lerp(const Color32& from, const Color32& to, float t) {
        // A NaN t passes through Clamp01 unchanged, and every channel then comes out as 0.
        return LerpUnclamped(from, to, Mathf::Clamp01(t));
    }
    // Outside 0..1 this extrapolates and each channel saturates on its own: 100 to 200 at t = 2
    // computes 300 and gives 255.
    static Color32 LerpUnclamped(const Color32& from, const Color32& to, float t);

    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Opaque, unlike the default constructor, which leaves alpha at 0.
    constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}
    constexpr Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    // A byte survives the trip to Color and back: the float error of c / 255 * 255 is far below
    // the half step that would change the rounding in ToByte.
    constexpr Color(const Color32& c)
        : r(c.r / kByteMax), g(c.g / kByteMax), b(c.b / kByteMax), a(c.a / kByteMax) {}
    constexpr operator Vector4() const { return {r, g, b, a}; }
    operator Color32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // The engine's yellow is a touch warmer than pure (1, 1, 0): (255, 235, 4).
    static constexpr Color yellow() { return {1.0f, 235.0f / kByteMax, 4.0f / kByteMax, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }

    constexpr float& operator[](int index) {
        switch (index) {
        case 0: return r;
        case 1: return g;
        case 2: return b;
        case 3: return a;
        default: throw System::ArgumentOutOfRangeException("Invalid Color index " + std::to_string(index));
        }
    }
    constexpr float operator[](int index) const { return const_cast<Color&>(*this)[index]; }

    // Perceived brightness (Rec. 601 weights).
    constexpr float grayscale() const { return kLumaR * r + kLumaG * g + kLumaB * b; }
    // Leaves alpha out. A result above 1 shows that the colour would be clipped when converted to
    // Color32.
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    constexpr bool Equals(const Color& other) const { return Vector4(*this).Equals(Vector4(other)); }
    // "RGBA(1.000, 0.000, 0.000, 1.000)"
    std::string ToString() const { return ToString(3); }
    std::string ToString(int decimals) const;

    static constexpr Color Lerp(const Color& a, const Color& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // At t = 1 this computes a + (b - a), which rounding can leave slightly off b.
    static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }

    // Alpha is added as well and nothing is clamped, so the sum of two opaque colours has an alpha
    // of 2.
    friend constexpr Color operator+(const Color& x, const Color& y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr Color operator-(const Color& x, const Color& y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    // Component-wise (tinting).
    friend constexpr Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    // Scales alpha along with the colour: white * 0.5 is a half-transparent grey. To dim only the
    // colour, set alpha again afterwards.
    friend constexpr Color operator*(const Color& x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
    friend constexpr Color operator*(float d, const Color& x) { return x * d; }
    friend constexpr Color operator/(const Color& x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
    friend constexpr bool operator==(const Color& x, const Color& y) { return Vector4(x) == Vector4(y); }

private:
    static constexpr float kByteMax = 255.0f;
    // The three weights add up to 1, so a neutral grey keeps its value: 0.5 in r, g and b gives
    // 0.5.
    static constexpr float kLumaR = 0.299f;
    static constexpr float kLumaG = 0.587f;
    static constexpr float kLumaB = 0.114f;

    // Clamping before scaling bounds the product to 0..255, so infinities end at 0 or 255. NaN
    // passes through Clamp01 and becomes 0 in RoundToInt. For 0.5 the product is 127.5, which
    // rounds to the even 128.
    static uint8_t ToByte(float channel) {
        return static_cast<uint8_t>(Mathf::Clamp(Mathf::RoundToInt(Mathf::Clamp01(channel) * kByteMax), 0, 255));
    }
};

} // namespace KilnEngine
