/*
 * Pins down how a float colour and its four-byte form behave and convert into each other. Float
 * channels may leave 0 to 1 during arithmetic; the clamp comes with the conversion to bytes, which
 * also rounds. Interpolating bytes directly follows another rule and truncates, so the two paths
 * can differ by one. The tests share no state and build their colours from literals or named
 * constants.
 */
#include "kiln/engine/math/Color.h"

#include <gtest/gtest.h>

#include <limits>

using namespace KilnEngine;

// The expected byte is channel * 255 after clamping, rounded to nearest: 0.25 gives 63.75 and so
// 64, 0.5 gives 127.5 and so 128. NaN has to land on 0.
TEST(Color, ToColor32ClampsThenRoundsToTheNearestByte) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float channel;
        uint8_t expected;
    } cases[] = {
        {0.0f, 0},         {1.0f, 255},         {0.5f, 128},           {-0.2f, 0},
        {1.7f, 255},       {nan, 0},            {Mathf::Infinity, 255}, {Mathf::NegativeInfinity, 0},
        {0.25f, 64},       {1.0f / 255.0f, 1},  {0.498f / 255.0f, 0},  {0.502f / 255.0f, 1},
        {254.4f / 255.0f, 254}, {254.6f / 255.0f, 255},
    };
    for (const auto& c : cases) {
        const Color32 bytes = Color(c.channel, c.channel, c.channel, c.channel);
        EXPECT_EQ(bytes.r, c.expected) << "channel " << c.channel;
        EXPECT_EQ(bytes.a, c.expected) << "channel " << c.channel;
    }
}

TEST(Color, Color32RoundTripsEveryByte) {
    for (int value = 0; value <= 255; ++value) {
        const auto byte = static_cast<uint8_t>(value);
        const Color asFloat = Color32(byte, 0, 255, byte);
        EXPECT_FLOAT_EQ(asFloat.r, value / 255.0f);
        // Division by 255 followed by rounding must return the starting byte, so a plain
        // truncating cast in the conversion could lose one here.
        EXPECT_EQ(static_cast<Color32>(asFloat), Color32(byte, 0, 255, byte)) << value;
    }
}

TEST(Color, ConstantsAndVector4Conversion) {
    EXPECT_TRUE(Color::red().Equals(Color(1, 0, 0, 1)));
    EXPECT_TRUE(Color::clear().Equals(Color(0, 0, 0, 0)));
    EXPECT_TRUE(Color::grey().Equals(Color::gray()));
    // This yellow has green 235 and blue 4, unlike the HTML name "yellow", which parses to 255,
    // 255, 0.
    EXPECT_EQ(static_cast<Color32>(Color::yellow()), Color32(255, 235, 4, 255));
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f).a, 1.0f);
    const Vector4 v = Color(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_TRUE(v.Equals(Vector4(0.1f, 0.2f, 0.3f, 0.4f)));
    const Color back = v;
    EXPECT_TRUE(back.Equals(Color(0.1f, 0.2f, 0.3f, 0.4f)));
}

TEST(Color, ArithmeticLerpAndGrayscale) {
    const Color a(0.2f, 0.4f, 0.6f, 1.0f);
    const Color b(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE((a + b) == Color(0.7f, 0.9f, 1.1f, 1.5f)); // no clamping
    EXPECT_TRUE((a - b) == Color(-0.3f, -0.1f, 0.1f, 0.5f));
    EXPECT_TRUE((a * b) == Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_TRUE((a * 2.0f) == (2.0f * a));
    EXPECT_TRUE((a / 2.0f) == Color(0.1f, 0.2f, 0.3f, 0.5f));
    // A factor of 2 is clamped to 1, so the end colour comes back exactly.
    EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 2.0f).Equals(Color::white()));
    EXPECT_TRUE(Color::LerpUnclamped(Color::black(), Color::white(), 0.5f) == Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(Color::white().grayscale(), 1.0f);
    EXPECT_FLOAT_EQ(Color::red().grayscale(), 0.299f);
    EXPECT_EQ(a.maxColorComponent(), 0.6f);
    EXPECT_FALSE(a == Color(0.2f, 0.4f, 0.6f, 0.99f));
}

TEST(Color, Color32LerpTruncatesAndStaysInRange) {
    const Color32 from(0, 100, 255, 255);
    const Color32 to(255, 0, 0, 255);
    // Halfway from 0 to 255 is 127.5, cut to 127, where the float conversion would round to 128.
    EXPECT_EQ(Color32::Lerp(from, to, 0.5f), Color32(127, 50, 127, 255));
    EXPECT_EQ(Color32::Lerp(from, to, 7.0f), to);
    // Extrapolation saturates per channel: red 510 becomes 255, green -100 and blue -255 become 0.
    EXPECT_EQ(Color32::LerpUnclamped(from, to, 2.0f), Color32(255, 0, 0, 255));
    EXPECT_EQ(Color32::LerpUnclamped(from, to, -1.0f), Color32(0, 200, 255, 255));
    EXPECT_EQ(Color32::LerpUnclamped(from, to, std::numeric_limits<float>::quiet_NaN()), Color32(0, 0, 0, 0));
}

TEST(Color, TextAndIndexing) {
    EXPECT_EQ(Color::red().ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
    EXPECT_EQ(Color(0.5f, 0.25f, 0.125f, 0.0005f).ToString(), "RGBA(0.500, 0.250, 0.125, 0.001)");
    EXPECT_EQ(Color32(255, 0, 7, 128).ToString(), "RGBA(255, 0, 7, 128)");
    Color c;
    c[2] = 0.75f;
    EXPECT_EQ(c.b, 0.75f);
    EXPECT_THROW(c[4], System::ArgumentOutOfRangeException);
    Color32 bytes;
    bytes[3] = 9;
    EXPECT_EQ(bytes.a, 9);
    EXPECT_THROW(bytes[-1], System::ArgumentOutOfRangeException);
}
