/*
 * Draws triangles into small byte buffers and compares the result byte by byte, covering edge
 * ownership, blending, sampling, clipping, stencil and the refusal of bad vertices. A Canvas owns
 * the colour and stencil bytes and lends them to Rasterizer::DrawTriangle through Target, and Quad
 * turns a rectangle into two such calls. Successive draws build up on the same canvas, which the
 * stencil test relies on. The last test draws the same triangles under two states and demands
 * equal buffers.
 */
#include "kiln/engine/render/Rasterizer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace KilnEngine::Rendering;

namespace {

// A small RGBA target, rows bottom first.
struct Canvas {
    int width, height;
    std::vector<uint8_t> rgba, stencil;
    Canvas(int w, int h, std::array<uint8_t, 4> fill = {0, 0, 0, 255})
        : width(w), height(h), rgba(static_cast<size_t>(w * h) * 4), stencil(static_cast<size_t>(w * h), 0) {
        for (size_t i = 0; i < rgba.size(); i += 4) std::copy(fill.begin(), fill.end(), rgba.begin() + static_cast<long>(i));
    }
    // The target holds raw pointers into the two vectors, so it is valid only while the canvas
    // lives and they are not resized. The last four values span the whole canvas.
    RasterTarget Target() { return RasterTarget{width, height, rgba.data(), stencil.data(), 0, 0, width, height}; }
    std::array<uint8_t, 4> At(int x, int y) const {
        // Pixels lie row by row at four bytes each: At(2, 1) on a canvas 4 wide starts at byte (1
        // * 4 + 2) * 4 = 24.
        const size_t i = static_cast<size_t>(y * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

RasterVertex V(float x, float y, float u = 0, float v = 0, std::array<float, 4> c = {1, 1, 1, 1}) {
    RasterVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    vertex.cx = x;
    vertex.cy = y;
    vertex.r = c[0];
    vertex.g = c[1];
    vertex.b = c[2];
    vertex.a = c[3];
    return vertex;
}

// Both triangles run clockwise with y up and share the diagonal from bottom left to top right.
// Texture coordinates go from 0 to 1 across the rectangle, with v 0 at the bottom.
void Quad(Canvas& canvas, const RasterState& state, float x0, float y0, float x1, float y1,
          std::array<float, 4> color = {1, 1, 1, 1}) {
    const RasterVertex bl = V(x0, y0, 0, 0, color), tl = V(x0, y1, 0, 1, color), tr = V(x1, y1, 1, 1, color),
                       br = V(x1, y0, 1, 0, color);
    Rasterizer::DrawTriangle(canvas.Target(), state, bl, tl, tr);
    Rasterizer::DrawTriangle(canvas.Target(), state, tr, br, bl);
}

using Pixel = std::array<uint8_t, 4>;
const Pixel kWhite = {255, 255, 255, 255};
const Pixel kBlack = {0, 0, 0, 255};

TEST(RasterizerTest, PixelCentresOnLeftAndTopEdgesBelongToTheShape) {
    Canvas canvas(4, 4);
    Quad(canvas, RasterState{}, 0.5f, 0.5f, 2.5f, 2.5f);
    // Centres at x = 0.5 (left edge) count, at 2.5 (right edge) not; at
    // y = 2.5 (top edge) count, at 0.5 (bottom edge) not.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = (x == 0 || x == 1) && (y == 1 || y == 2);
            EXPECT_EQ(canvas.At(x, y), inside ? kWhite : kBlack) << x << "," << y;
        }
}

TEST(RasterizerTest, TrianglesSharingAnEdgeBlendEachPixelOnce) {
    Canvas canvas(8, 8);
    // Half transparent white over black gives 127.5, rounded to 128. A pixel on the shared
    // diagonal that was blended by both triangles would come out near 191, and one drawn by
    // neither would stay 0.
    Quad(canvas, RasterState{}, 0, 0, 8, 8, {1, 1, 1, 0.5f});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, y), (Pixel{128, 128, 128, 255})) << x << "," << y;
}

TEST(RasterizerTest, SourceOverBlendBytes) {
    Canvas canvas(2, 2, {0, 0, 255, 255});
    // With alpha 128/255 red becomes 128, and the blue below keeps 255 - 128 = 127. Alpha adds up
    // to 255 again.
    Quad(canvas, RasterState{}, 0, 0, 2, 2, {1, 0, 0, 128.0f / 255.0f});
    EXPECT_EQ(canvas.At(0, 0), (Pixel{128, 0, 127, 255}));
    Canvas clear(1, 1, {0, 0, 0, 0});
    Quad(clear, RasterState{}, 0, 0, 1, 1, {0, 1, 0, 0.25f});
    // Both green and alpha are 0.25 * 255 = 63.75, rounded to 64.
    EXPECT_EQ(clear.At(0, 0), (Pixel{0, 64, 0, 64})) << "alpha adds up over a clear target";
    RasterState additive;
    // Additive blending keeps the whole of what is there: 100 + 0.5 * 255 = 227.5, rounded to 228.
    additive.blend = BlendMode::Additive;
    Canvas grey(1, 1, {100, 100, 100, 255});
    Quad(grey, additive, 0, 0, 1, 1, {1, 1, 1, 0.5f});
    EXPECT_EQ(grey.At(0, 0), (Pixel{228, 228, 228, 255}));
}

TEST(RasterizerTest, PointAndBilinearSampling) {
    // A 2x1 texture: black then white.
    const std::array<uint8_t, 8> texels = {0, 0, 0, 255, 255, 255, 255, 255};
    RasterState state;
    // The state only borrows the texels, so the array has to outlive each draw that uses it.
    state.texels = texels.data();
    state.textureWidth = 2;
    state.textureHeight = 1;
    state.bilinear = false;
    Canvas point(4, 1);
    // The four pixel centres have u 0.125, 0.375, 0.625 and 0.875. Times the width of 2 that is
    // 0.25, 0.75, 1.25 and 1.75, so the first two pixels take texel 0 and the last two texel 1.
    Quad(point, state, 0, 0, 4, 1);
    EXPECT_EQ(point.At(1, 0), kBlack);
    EXPECT_EQ(point.At(2, 0), kWhite);

    state.bilinear = true;
    Canvas smooth(4, 1);
    Quad(smooth, state, 0, 0, 4, 1);
    // Centres at u = 0.125 .. 0.875: clamped black, a quarter, three quarters, white.
    EXPECT_EQ(smooth.At(0, 0), kBlack);
    // Bilinear weights count from texel centres: 0.375 * 2 - 0.5 = 0.25, and a quarter of 255
    // rounds to 64. The outer pixels lie beyond the outermost texel centres and are clamped to
    // them.
    EXPECT_EQ(smooth.At(1, 0), (Pixel{64, 64, 64, 255}));
    EXPECT_EQ(smooth.At(2, 0), (Pixel{191, 191, 191, 255}));
    EXPECT_EQ(smooth.At(3, 0), kWhite);

    state.repeatU = true;
    Canvas repeat(4, 1);
    // Quad stops at u 1, so the corners are built by hand with u up to 2. The centres then have u
    // 0.25, 0.75, 1.25 and 1.75, which take texels 0, 1, 0 and 1 once the coordinate wraps.
    const RasterVertex bl = V(0, 0, 0, 0), tl = V(0, 1, 0, 1), tr = V(4, 1, 2, 1), br = V(4, 0, 2, 0);
    state.bilinear = false;
    Rasterizer::DrawTriangle(repeat.Target(), state, bl, tl, tr);
    Rasterizer::DrawTriangle(repeat.Target(), state, tr, br, bl);
    EXPECT_EQ(repeat.At(0, 0), kBlack);
    EXPECT_EQ(repeat.At(1, 0), kWhite);
    EXPECT_EQ(repeat.At(2, 0), kBlack) << "uv 1..2 wraps round";
}

TEST(RasterizerTest, ClipRectAndStencil) {
    RasterState state;
    state.clip = true;
    state.clipMinX = 2;
    state.clipMinY = 0;
    state.clipMaxX = 4;
    state.clipMaxY = 8;
    Canvas canvas(8, 1);
    Quad(canvas, state, 0, 0, 8, 1);
    // Pixel centres decide here as well: 2.5 and 3.5 lie between the limits 2 and 4, while 1.5 and
    // 4.5 do not.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.At(x, 0), x >= 2 && x < 4 ? kWhite : kBlack) << x;

    // Write 1 where a mask draws (colour off), then draw only where it is 1.
    Canvas masked(8, 1);
    RasterState writer;
    writer.stencil = true;
    writer.stencilCompare = CompareFunction::Always;
    writer.stencilPass = StencilOp::Replace;
    writer.stencilRef = 1;
    // Without colour writes the mask leaves its pixels black, so white found later can only come
    // from the second draw.
    writer.colorMask = 0;
    Quad(masked, writer, 5, 0, 8, 1);
    RasterState reader;
    reader.stencil = true;
    reader.stencilCompare = CompareFunction::Equal;
    reader.stencilRef = 1;
    // This has to follow the mask on the same canvas, since it is the stencil bytes left there
    // that let columns 5 to 7 through.
    Quad(masked, reader, 0, 0, 8, 1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(masked.At(x, 0), x >= 5 ? kWhite : kBlack) << x;
}

TEST(RasterizerTest, NonFiniteOrAbsurdTrianglesAreDroppedWhole) {
    Canvas canvas(4, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Rasterizer::DrawTriangle(canvas.Target(), RasterState{}, V(0, 0), V(nan, 4), V(4, 0)));
    EXPECT_FALSE(Rasterizer::DrawTriangle(canvas.Target(), RasterState{}, V(0, 0), V(1e30f, 4), V(4, 0)));
    // All three corners are finite here; it is the sheer size that gets the triangle refused. A
    // refused triangle returns false and must leave no pixel behind.
    EXPECT_FALSE(Rasterizer::DrawTriangle(canvas.Target(), RasterState{}, V(-3e7f, -3e7f), V(3e7f, 0), V(0, 3e7f)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.At(x, y), kBlack);
    // Just inside the guard band it still draws, cut to the target.
    EXPECT_TRUE(Rasterizer::DrawTriangle(canvas.Target(), RasterState{}, V(-1e5f, -1e5f), V(-1e5f, 1e5f), V(1e5f, 0)));
    EXPECT_EQ(canvas.At(0, 2), kWhite);
}

// The plain source-over case takes a shorter road through the filler; a
// clip rect over the whole target sends the same triangles down the general
// one. Both must give the same bytes (and the same pixel set).
TEST(RasterizerTest, TheShortRoadForPlainTrianglesGivesTheGeneralRoadsBytes) {
    constexpr int kSize = 48;
    std::vector<uint8_t> texels(16 * 16 * 4);
    // A fixed pattern that varies all four channels, alpha included, so a wrong texel or a swapped
    // channel is likely to change the result.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>((i * 37 + i / 4 * 11) & 0xFF);
    // The seed is fixed so that a failing round can be run again. The multiplication wraps modulo
    // 2^32, which is well defined for unsigned values.
    uint32_t seed = 12345;
    const auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the fraction lies from 0 up to but not including
        // 1.
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int round = 0; round < 200; ++round) {
        RasterState plain;
        // Kind 0 has no texture, 1 is bilinear and clamped, 2 is point sampled and 3 is bilinear
        // and repeating. Even rounds are the aligned ones, so kinds 0 and 2 get whole-number
        // corners while 1 and 3 get free ones.
        const int kind = round % 4;
        if (kind >= 1) {
            plain.texels = texels.data();
            plain.textureWidth = plain.textureHeight = 16;
            plain.bilinear = kind != 2;
            plain.repeatU = plain.repeatV = kind == 3;
        }
        RasterState general = plain;
        general.clip = true;
        // Corners stay between -8 and 56, so this rectangle cuts nothing away and changes only the
        // road taken.
        general.clipMinX = general.clipMinY = -1000.0f;
        general.clipMaxX = general.clipMaxY = 1000.0f;
        // Flat colour and texel-aligned quads (the UI's usual case) and free triangles.
        const bool aligned = round % 2 == 0;
        RasterVertex v[3];
        for (RasterVertex& vertex : v) {
            // Free triangles also get colours and alphas a little outside 0 to 1, which both roads
            // must treat alike. The order in which function arguments are evaluated is up to the
            // compiler, so the triangles may differ between compilers, but both canvases are given
            // the same ones.
            vertex = aligned ? V(std::round(next(-8, kSize + 8)), std::round(next(-8, kSize + 8)))
                             : V(next(-8, kSize + 8), next(-8, kSize + 8), next(-1, 2), next(-1, 2),
                                 {next(0, 1.2f), next(0, 1), next(0, 1), next(-0.1f, 1.1f)});
            if (aligned) {
                // Dividing by the texture size maps one texel to one pixel.
                vertex.u = vertex.x / 16.0f;
                vertex.v = vertex.y / 16.0f;
                vertex.a = 0.75f;
            }
        }
        // The background is partly transparent, so differences in how alpha is blended show up
        // too.
        Canvas a(kSize, kSize, {10, 200, 30, 128}), b(kSize, kSize, {10, 200, 30, 128});
        Rasterizer::DrawTriangle(a.Target(), plain, v[0], v[1], v[2]);
        Rasterizer::DrawTriangle(b.Target(), general, v[0], v[1], v[2]);
        ASSERT_EQ(a.rgba, b.rgba) << "round " << round;
    }
}

} // namespace
