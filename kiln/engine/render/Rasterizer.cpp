/*
 * Draws triangles into an RGBA byte buffer, with optional texturing, clipping, stencil and
 * blending. DrawTriangle snaps the corners to a fixed-point grid, finds the covered run of pixels
 * in each row with integer edge functions, and interpolates vertex attributes as float planes. A
 * pixel then passes clip, stencil test, shading, stencil update and blend in that order, while
 * plain triangles flat to the view take shorter paths. Vertex y counts up from buffer row 0 but
 * coverage is worked out with y down, so rows are flipped on the way in and flipped back when a
 * line is addressed.
 */
#include "kiln/engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KilnEngine::Rendering {

namespace {

// Corner positions are fixed point with 8 fraction bits: 10.5 becomes 2688, and a pixel's centre
// lies kHalf = 128 past its start.
constexpr int kSubBits = 8;
constexpr int64_t kSub = int64_t{1} << kSubBits;
constexpr int64_t kHalf = kSub / 2;
constexpr float kByte = 255.0f;
// The weights add up to 1, so a colour that is already grey keeps its brightness.
constexpr float kLumaR = 0.299f, kLumaG = 0.587f, kLumaB = 0.114f;

// value = a * x + b * y + c over the triangle (pixel-centre coordinates).
struct Plane {
    float a = 0, b = 0, c = 0;
    float At(float x, float y) const { return a * x + b * y + c; }
};

// Finds the plane through three corner values by Cramer's rule, relative to corner 0. The offsets
// and det are shared by all attributes of a triangle, and det must not be zero. Corners (0,0),
// (4,0), (0,4) with values 0, 8, 0 have det = 16, so a = 8 * 4 / 16 = 2 and b = c = 0.
struct Setup {
    double x0, y0, dx1, dy1, dx2, dy2, det;
    Plane Make(float v0, float v1, float v2) const {
        const double d1 = static_cast<double>(v1) - v0, d2 = static_cast<double>(v2) - v0;
        Plane p;
        const double a = (d1 * dy2 - d2 * dy1) / det;
        const double b = (dx1 * d2 - dx2 * d1) / det;
        p.a = static_cast<float>(a);
        p.b = static_cast<float>(b);
        p.c = static_cast<float>(v0 - a * x0 - b * y0);
        return p;
    }
};

// Brings a texel index into 0..size-1; size must be above 0. The C++ remainder keeps the sign, so
// with size 4 repeat turns -1 into -1 + 4 = 3, while clamping turns it into 0.
int Wrap(int i, int size, bool repeat) {
    if (repeat) {
        i %= size;
        return i < 0 ? i + size : i;
    }
    return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// Gives the four bytes of a texel as floats in 0..255. There is no range check, so x and y must
// already lie inside the texture.
void Fetch(const RasterTexture& t, int x, int y, float out[4]) {
    const uint8_t* p = t.texels + (static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = p[3];
}

RasterTexture MainTexture(const RasterState& s) {
    return RasterTexture{s.texels, s.textureWidth, s.textureHeight, s.bilinear, s.repeatU, s.repeatV};
}

void Fetch(const RasterState& s, int x, int y, float out[4]) { Fetch(MainTexture(s), x, y, out); }

// floor(v) as an int for |v| < 2^30 (the same value std::floor gives).
int FloorInt(float v) {
    // The cast cuts towards zero, so -1.25 becomes -1 and the comparison then steps down to -2.
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// The texel colour at (u, v), 0..255 per channel.
void Sample(const RasterTexture& s, float u, float v, float out[4]) {
    // With nothing to sample the result is white, which leaves the vertex colour unchanged when
    // the two are multiplied.
    if (!s.texels || s.width <= 0 || s.height <= 0) {
        out[0] = out[1] = out[2] = out[3] = kByte;
        return;
    }
    const float x = u * static_cast<float>(s.width), y = v * static_cast<float>(s.height);
    constexpr float kIntRange = 1 << 30;
    const bool small = std::fabs(x) < kIntRange && std::fabs(y) < kIntRange;
    if (!s.bilinear) {
        const int ix = small ? FloorInt(x) : static_cast<int>(std::floor(x));
        const int iy = small ? FloorInt(y) : static_cast<int>(std::floor(y));
        Fetch(s, Wrap(ix, s.width, s.repeatU), Wrap(iy, s.height, s.repeatV), out);
        return;
    }
    // Texel centres lie at half positions. Shifting by 0.5 makes the whole part the lower texel
    // and the fraction its neighbour's weight: width 4 and u = 0.5 give fx = 1.5, an even mix of
    // texels 1 and 2.
    const float fx = x - 0.5f, fy = y - 0.5f;
    const float bx = small ? static_cast<float>(FloorInt(fx)) : std::floor(fx);
    const float by = small ? static_cast<float>(FloorInt(fy)) : std::floor(fy);
    const float tx = fx - bx, ty = fy - by;
    const int ix = static_cast<int>(bx), iy = static_cast<int>(by);
    const int x0 = Wrap(ix, s.width, s.repeatU);
    const int y0 = Wrap(iy, s.height, s.repeatV);
    // On a texel centre the blend below gives that texel exactly.
    if (tx == 0.0f && ty == 0.0f) {
        Fetch(s, x0, y0, out);
        return;
    }
    // Neighbours are wrapped on their own, so past the last column repeat blends with column 0 and
    // clamping blends the last column with itself.
    const int x1 = Wrap(ix + 1, s.width, s.repeatU), y1 = Wrap(iy + 1, s.height, s.repeatV);
    float c00[4], c10[4], c01[4], c11[4];
    Fetch(s, x0, y0, c00);
    Fetch(s, x1, y0, c10);
    Fetch(s, x0, y1, c01);
    Fetch(s, x1, y1, c11);
    for (int i = 0; i < 4; ++i) {
        const float bottom = c00[i] + (c10[i] - c00[i]) * tx;
        const float top = c01[i] + (c11[i] - c01[i]) * tx;
        out[i] = bottom + (top - bottom) * ty;
    }
}

void Sample(const RasterState& s, float u, float v, float out[4]) {
    if (!s.texels) {
        out[0] = out[1] = out[2] = out[3] = kByte;
        return;
    }
    Sample(MainTexture(s), u, v, out);
}

bool StencilPasses(const RasterState& s, uint8_t value) {
    // Both sides are masked, and the reference stands on the left: Less passes when the reference
    // is below the stored value, such as 1 against a stored 2.
    const int ref = s.stencilRef & s.stencilReadMask, have = value & s.stencilReadMask;
    switch (s.stencilCompare) {
    case CompareFunction::Disabled:
    case CompareFunction::Always: return true;
    case CompareFunction::Never: return false;
    case CompareFunction::Less: return ref < have;
    case CompareFunction::Equal: return ref == have;
    case CompareFunction::LessEqual: return ref <= have;
    case CompareFunction::Greater: return ref > have;
    case CompareFunction::NotEqual: return ref != have;
    case CompareFunction::GreaterEqual: return ref >= have;
    }
    return true;
}

uint8_t StencilAfter(const RasterState& s, uint8_t value) {
    int next = value;
    switch (s.stencilPass) {
    case StencilOp::Keep: return value;
    case StencilOp::Zero: next = 0; break;
    case StencilOp::Replace: next = s.stencilRef; break;
    case StencilOp::IncrementSaturate: next = std::min(255, value + 1); break;
    case StencilOp::DecrementSaturate: next = std::max(0, value - 1); break;
    case StencilOp::Invert: next = static_cast<uint8_t>(~value); break;
    case StencilOp::IncrementWrap: next = (value + 1) & 0xFF; break;
    // Adding 255 modulo 256 subtracts 1 without going negative: 0 becomes 255 and 7 becomes 6.
    case StencilOp::DecrementWrap: next = (value + 255) & 0xFF; break;
    }
    // Only bits in the write mask change: stored 0xF0, next 0x0F and mask 0x03 give 0xF0 | 0x03 =
    // 0xF3.
    return static_cast<uint8_t>((value & ~s.stencilWriteMask) | (next & s.stencilWriteMask));
}

// Rounded and clamped to 0..255 (NaN gives 0), without branches.
uint8_t ToByte(float v) {
    v = std::max(0.0f, v); // (0 < NaN) is false: NaN gives 0
    v = std::min(v, kByte);
    // v is not negative by now, so adding 0.5 and cutting rounds to nearest: 127.5 gives 128, and
    // 255.5 is cut to 255.
    return static_cast<uint8_t>(static_cast<int>(v + 0.5f));
}

// Source over for a pixel: dst = ToByte(source + dst * keep) per channel.
void BlendOver(uint8_t* dst, const float source[4], float keep) {
#if defined(__SSE2__)
    // The same float steps as the scalar form, four channels at once.
    int32_t bytes;
    // memcpy moves the pixel as one 32-bit word without any demand on the alignment of dst.
    std::memcpy(&bytes, dst, 4);
    const __m128i zero = _mm_setzero_si128();
    // Interleaving with zeros twice widens the four bytes to four 32-bit integers, the form the
    // float conversion takes.
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
    __m128 v = _mm_add_ps(_mm_loadu_ps(source), _mm_mul_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(keep)));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(kByte)); // max(NaN, 0) is 0
    const __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
    // The packs narrow 32 to 16 to 8 bits; values are already within 0..255, so their saturation
    // alters nothing.
    bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(rounded, zero), zero));
    std::memcpy(dst, &bytes, 4);
#else
    for (int i = 0; i < 4; ++i) dst[i] = ToByte(source[i] + static_cast<float>(dst[i]) * keep);
#endif
}

// The first k in [0, limit] with value + k * step >= 0 (value < 0 < step), or
// limit. The float guess is corrected exactly.
int64_t FirstInside(int64_t value, int64_t step, int64_t limit) {
    // For value -5 and step 2 the guess is 2, but -5 + 4 is still negative, so the first loop
    // moves k to 3. The second loop steps back if rounding put the guess too high.
    int64_t k = std::min<int64_t>(limit, static_cast<int64_t>(static_cast<double>(-value) / static_cast<double>(step)));
    while (k < limit && value + k * step < 0) ++k;
    while (k > 0 && value + (k - 1) * step >= 0) --k;
    return k;
}

// The last k in [0, limit] with value + k * step >= 0 (step < 0 <= value).
int64_t LastInside(int64_t value, int64_t step, int64_t limit) {
    // For value 5 and step -2 the guess is 2: 5 - 4 = 1 is inside and the next pixel gives -1, so
    // 2 stays.
    int64_t k = std::min<int64_t>(limit, static_cast<int64_t>(static_cast<double>(value) / static_cast<double>(-step)));
    while (k > 0 && value + k * step < 0) --k;
    while (k < limit && value + (k + 1) * step >= 0) ++k;
    return k;
}

// src holds colour in units where 1 is full, not yet multiplied by alpha; dst holds bytes. Only
// alpha is clamped up front, colours are clamped by ToByte after the blend. In Alpha mode red 1 at
// alpha 0.5 over 100 gives 127.5 + 50 = 177.5, stored as 178.
void Blend(const RasterState& s, const float src[4], uint8_t* dst) {
    const float a = std::clamp(src[3], 0.0f, 1.0f);
    float out[4];
    switch (s.blend) {
    case BlendMode::Alpha:
        for (int i = 0; i < 3; ++i) out[i] = src[i] * kByte * a + static_cast<float>(dst[i]) * (1.0f - a);
        out[3] = a * kByte + static_cast<float>(dst[3]) * (1.0f - a);
        break;
    case BlendMode::Additive:
        for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(dst[i]) + src[i] * kByte * a;
        out[3] = static_cast<float>(dst[3]) + a * kByte;
        break;
    case BlendMode::Opaque:
        for (int i = 0; i < 3; ++i) out[i] = src[i] * kByte;
        out[3] = a * kByte;
        break;
    }
    // Mask bits: red 8, green 4, blue 2, alpha 1.
    if (s.colorMask & 8) dst[0] = ToByte(out[0]);
    if (s.colorMask & 4) dst[1] = ToByte(out[1]);
    if (s.colorMask & 2) dst[2] = ToByte(out[2]);
    if (s.colorMask & 1) dst[3] = ToByte(out[3]);
}

// Tested before any other work because the corners are later converted to integers and divided by
// w, which needs finite positions and a w above zero.
bool Finite(const RasterVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.w) && std::fabs(v.x) <= Rasterizer::GuardBand &&
           std::fabs(v.y) <= Rasterizer::GuardBand && v.w > 0.0f;
}

} // namespace

// Returns false only when a corner fails Finite. A triangle with no area, an empty viewport or one
// that covers no pixel centre returns true with nothing drawn.
bool Rasterizer::DrawTriangle(const RasterTarget& target, const RasterState& state, const RasterVertex& va,
                              const RasterVertex& vb, const RasterVertex& vc) {
    if (!Finite(va) || !Finite(vb) || !Finite(vc)) return false;
    if (!target.rgba || target.x1 <= target.x0 || target.y1 <= target.y0) return true;
    const float height = static_cast<float>(target.height);
    // Rows are filled top down (y down), the usual frame for the fill rule.
    const RasterVertex* v[3] = {&va, &vb, &vc};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        // Equal corner positions snap to equal integers, so triangles that share an edge agree on
        // it exactly.
        X[i] = std::llround(static_cast<double>(v[i]->x) * kSub);
        Y[i] = std::llround(static_cast<double>(height - v[i]->y) * kSub);
    }
    // Twice the signed area; its sign tells the winding.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return true;
    // Both windings are drawn. The vertex pointers swap together with the snapped positions
    // because the attribute setup below reads them in the same order.
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }

    // Pixel bounds, cut to the viewport (rows counted top down here).
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int vx0 = target.x0, vx1 = target.x1;
    // The viewport turned to y down: height 100 with y0 = 10 and y1 = 30 gives rows 70 up to but
    // not including 90.
    const int vy0 = target.height - target.y1, vy1 = target.height - target.y0;
    // Finds the first and last pixel whose centre lies in the span, rounding up for the minimum
    // and down for the maximum. A minX of 2.75 is 704, and (704 - 128 + 255) >> 8 = 3; a maxX of
    // 5.25 is 1344, and (1344 - 128) >> 8 = 4.
    const int px0 = std::max<int64_t>(vx0, (minX - kHalf + kSub - 1) >> kSubBits);
    const int px1 = std::min<int64_t>(vx1 - 1, (maxX - kHalf) >> kSubBits);
    const int py0 = std::max<int64_t>(vy0, (minY - kHalf + kSub - 1) >> kSubBits);
    const int py1 = std::min<int64_t>(vy1 - 1, (maxY - kHalf) >> kSubBits);
    if (px0 > px1 || py0 > py1) return true;

    // Edge functions, positive inside; centres on a top or left edge count.
    int64_t stepX[3], stepY[3], rowStart[3];
    for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3;
        const int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
        // With y down and positive area, a top edge runs right and a left edge runs up. The other
        // edges get -1, so a centre exactly on them falls below zero, and a centre on an edge
        // shared by two neighbouring triangles is drawn once, not twice.
        const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        const int64_t cx = (int64_t{px0} << kSubBits) + kHalf, cy = (int64_t{py0} << kSubBits) + kHalf;
        rowStart[e] = dx * (cy - Y[a]) - dy * (cx - X[a]) + (topLeft ? 0 : -1);
        // A move of one pixel is kSub grid units, so the edge values can be advanced by whole
        // steps without rounding.
        stepX[e] = -dy * kSub;
        stepY[e] = dx * kSub;
    }

    // Attribute planes over pixel centres (y down); perspective ones divide by w.
    Setup setup;
    // Attributes use the unsnapped positions; only coverage works on the fixed-point grid.
    const auto fx = [](const RasterVertex* p) { return static_cast<double>(p->x); };
    const auto fy = [&](const RasterVertex* p) { return static_cast<double>(height - p->y); };
    setup.x0 = fx(v[0]);
    setup.y0 = fy(v[0]);
    setup.dx1 = fx(v[1]) - setup.x0;
    setup.dy1 = fy(v[1]) - setup.y0;
    setup.dx2 = fx(v[2]) - setup.x0;
    setup.dy2 = fy(v[2]) - setup.y0;
    setup.det = setup.dx1 * setup.dy2 - setup.dx2 * setup.dy1;
    // Equal w at all corners makes the mapping linear on screen, so the weights stay 1 and the
    // division per pixel is skipped.
    const bool perspective = v[0]->w != v[1]->w || v[0]->w != v[2]->w;
    float iw[3];
    // Attributes divided by w are linear on screen, as is 1/w, so the pixel loop recovers w and
    // multiplies it back. Halfway between w = 1, u = 0 and w = 3, u = 1 the planes give 1/w = 2/3
    // and u/w = 1/6, so u = 1/6 * 1.5 = 0.25.
    for (int i = 0; i < 3; ++i) iw[i] = perspective ? 1.0f / v[i]->w : 1.0f;
    const auto plane = [&](float RasterVertex::*field) {
        return setup.Make(v[0]->*field * iw[0], v[1]->*field * iw[1], v[2]->*field * iw[2]);
    };
    const Plane pr = plane(&RasterVertex::r), pg = plane(&RasterVertex::g), pb = plane(&RasterVertex::b),
                pa = plane(&RasterVertex::a), pu = plane(&RasterVertex::u), pv = plane(&RasterVertex::v),
                pcx = plane(&RasterVertex::cx), pcy = plane(&RasterVertex::cy);
    const Plane pw = setup.Make(iw[0], iw[1], iw[2]);
    // Clamped because the plane and value arrays hold MaxVaryings entries; without a fragment
    // function no varyings are set up.
    const int varyingCount = state.fragment ? std::clamp(state.varyingCount, 0, MaxVaryings) : 0;
    Plane pvary[MaxVaryings];
    for (int k = 0; k < varyingCount; ++k)
        pvary[k] = setup.Make(v[0]->varyings[k] * iw[0], v[1]->varyings[k] * iw[1], v[2]->varyings[k] * iw[2]);
    float varyings[MaxVaryings] = {};
    Fragment fragment;
    fragment.state = &state;
    // Points at the local array that the pixel loop refills before each call of the fragment
    // function.
    fragment.varyings = varyings;

    const bool stencil = state.stencil && target.stencil;
    // The common UI case: flat to the view, no clip, stencil or grey, source
    // over into every channel. It shades each pixel as the general loop
    // below does, only with what is constant over the triangle worked out
    // once, so both give the same bytes.
    const bool simple = !state.fragment && !perspective && !state.clip && !stencil && !state.grayscale && state.colorMask == 15 &&
                        state.blend == BlendMode::Alpha;
    // A plane without slope has its value in c at every pixel, so At need not be called.
    const auto flat = [](const Plane& p) { return p.a == 0.0f && p.b == 0.0f; };
    const bool flatColor = flat(pr) && flat(pg) && flat(pb) && flat(pa);
    // An untextured triangle counts as flat because Sample gives white for any u and v.
    const bool flatTexel = !state.texels || (flat(pu) && flat(pv));
    for (int py = py0; py <= py1; ++py) {
        const int64_t e0 = rowStart[0], e1 = rowStart[1], e2 = rowStart[2];
        // Advanced before the row is drawn, so that the continue statements below can't skip the
        // step to the next row.
        for (int e = 0; e < 3; ++e) rowStart[e] += stepY[e];
        // The run of pixels where every edge function is >= 0.
        int first = px0, last = px1;
        const int64_t rowEdge[3] = {e0, e1, e2};
        const int64_t limit = px1 - px0;
        for (int e = 0; e < 3 && first <= last; ++e) {
            const int64_t value = rowEdge[e], step = stepX[e];
            // The edge is already outside at px0 and never rises, so the row is empty.
            if (value < 0 && step <= 0) {
                last = first - 1;
            } else if (value < 0) {
                // The limit is one past the last pixel: an edge that is not reached within the row
                // puts first beyond last, which ends the row.
                first = static_cast<int>(std::max<int64_t>(first, px0 + FirstInside(value, step, limit + 1)));
            } else if (step < 0) {
                last = static_cast<int>(std::min<int64_t>(last, px0 + LastInside(value, step, limit)));
            }
        }
        if (first > last) continue;
        const float yc = static_cast<float>(py) + 0.5f;
        // Back to buffer order with y up: with height 100, py = 0 is row 99.
        const int row = target.height - 1 - py;
        uint8_t* line = target.rgba + static_cast<size_t>(row) * static_cast<size_t>(target.width) * 4;
        uint8_t* stencilLine = target.stencil ? target.stencil + static_cast<size_t>(row) * static_cast<size_t>(target.width) : nullptr;
        if (simple && flatColor && flatTexel) {
            // One source colour for the whole run.
            float texel[4];
            Sample(state, pu.c, pv.c, texel);
            const float color[4] = {pr.c * texel[0] / kByte, pg.c * texel[1] / kByte, pb.c * texel[2] / kByte,
                                    pa.c * texel[3] / kByte};
            const float a = std::clamp(color[3], 0.0f, 1.0f), keep = 1.0f - a;
            // Multiplied by alpha once here, so each pixel needs only source + dst * keep, the
            // same sum as Blend's Alpha case.
            const float source[4] = {color[0] * kByte * a, color[1] * kByte * a, color[2] * kByte * a, a * kByte};
            uint8_t* dst = line + static_cast<size_t>(first) * 4;
            for (int px = first; px <= last; ++px, dst += 4) BlendOver(dst, source, keep);
            continue;
        }
        if (simple) {
            float texel[4];
            if (flatTexel) Sample(state, pu.c, pv.c, texel);
            const float texW = static_cast<float>(state.textureWidth), texH = static_cast<float>(state.textureHeight);
            // Bilinear samples hit a texel exactly at its centre, nearest ones are tested at its
            // lower corner; other positions go through Sample.
            const float centre = state.bilinear ? 0.5f : 0.0f;
            for (int px = first; px <= last; ++px) {
                const float xc = static_cast<float>(px) + 0.5f;
                if (!flatTexel) {
                    // A sample on a texel (its centre when bilinear) inside the
                    // texture is that texel, as Sample would find.
                    const float tx = pu.At(xc, yc) * texW - centre, ty = pv.At(xc, yc) * texH - centre;
                    // The range tests come first so that the casts to int stay in range and Fetch
                    // needs no Wrap.
                    if (tx >= 0.0f && ty >= 0.0f && tx < texW && ty < texH &&
                        tx == static_cast<float>(static_cast<int>(tx)) && ty == static_cast<float>(static_cast<int>(ty)))
                        Fetch(state, static_cast<int>(tx), static_cast<int>(ty), texel);
                    else
                        Sample(state, pu.At(xc, yc), pv.At(xc, yc), texel);
                }
                const float r = flatColor ? pr.c : pr.At(xc, yc), g = flatColor ? pg.c : pg.At(xc, yc);
                const float b = flatColor ? pb.c : pb.At(xc, yc), al = flatColor ? pa.c : pa.At(xc, yc);
                const float color[4] = {r * texel[0] / kByte, g * texel[1] / kByte, b * texel[2] / kByte,
                                        al * texel[3] / kByte};
                const float a = std::clamp(color[3], 0.0f, 1.0f);
                const float source[4] = {color[0] * kByte * a, color[1] * kByte * a, color[2] * kByte * a, a * kByte};
                BlendOver(line + static_cast<size_t>(px) * 4, source, 1.0f - a);
            }
            continue;
        }
        for (int px = first; px <= last; ++px) {
            const float xc = static_cast<float>(px) + 0.5f;
            // pw holds 1/w, so its inverse is the w that turns the planes' values back into
            // attributes.
            const float w = perspective ? 1.0f / pw.At(xc, yc) : 1.0f;
            float coverage = 1.0f;
            if (state.clip) {
                const float cx = pcx.At(xc, yc) * w, cy = pcy.At(xc, yc) * w;
                // The minimum is inside and the maximum outside, so clip rectangles that touch
                // don't both claim a pixel on their common border.
                if (cx < state.clipMinX || cx >= state.clipMaxX || cy < state.clipMinY || cy >= state.clipMaxY) continue;
                // Coverage rises from 0 at the clip border to 1 at the softness distance: 1 unit
                // inside with softness 4 gives 0.25. The x and y factors multiply in the corners.
                if (state.softnessX > 0.0f)
                    coverage *= std::min(1.0f, std::min(cx - state.clipMinX, state.clipMaxX - cx) / state.softnessX);
                if (state.softnessY > 0.0f)
                    coverage *= std::min(1.0f, std::min(cy - state.clipMinY, state.clipMaxY - cy) / state.softnessY);
            }
            // Tested before shading, so a rejected pixel costs no texture read or fragment call
            // and keeps its stencil value.
            if (stencil && !StencilPasses(state, stencilLine[px])) continue;
            float color[4];
            if (state.fragment) {
                fragment.color[0] = pr.At(xc, yc) * w;
                fragment.color[1] = pg.At(xc, yc) * w;
                fragment.color[2] = pb.At(xc, yc) * w;
                fragment.color[3] = pa.At(xc, yc) * w;
                fragment.u = pu.At(xc, yc) * w;
                fragment.v = pv.At(xc, yc) * w;
                for (int k = 0; k < varyingCount; ++k) varyings[k] = pvary[k].At(xc, yc) * w;
                // The fragment function supplies the whole colour; the main texture is not
                // multiplied in here, it has to call SampleMain for that. Clip softness is still
                // applied to its alpha afterwards.
                state.fragment(fragment, color);
                color[3] *= coverage;
            } else {
                float texel[4];
                Sample(state, pu.At(xc, yc) * w, pv.At(xc, yc) * w, texel);
                color[0] = pr.At(xc, yc) * w * texel[0] / kByte;
                color[1] = pg.At(xc, yc) * w * texel[1] / kByte;
                color[2] = pb.At(xc, yc) * w * texel[2] / kByte;
                color[3] = pa.At(xc, yc) * w * texel[3] / kByte * coverage;
            }
            if (state.grayscale) color[0] = color[1] = color[2] = kLumaR * color[0] + kLumaG * color[1] + kLumaB * color[2];
            // Updated whatever the colour's alpha, and before the colour mask is looked at, so a
            // shape with colorMask 0 can write the stencil without showing.
            if (stencil) stencilLine[px] = StencilAfter(state, stencilLine[px]);
            if (state.colorMask != 0) Blend(state, color, line + static_cast<size_t>(px) * 4);
        }
    }
    return true;
}

// Scales the result to 0..1, where the internal Sample works in 0..255.
void Rasterizer::SampleTexture(const RasterTexture& texture, float u, float v, float out[4]) {
    Sample(texture, u, v, out);
    for (int i = 0; i < 4; ++i) out[i] /= kByte;
}

// Takes its own coordinates, so a fragment function can read away from the pixel's u and v, for
// example several times for a blur.
void Fragment::SampleMain(float su, float sv, float out[4]) const {
    Rasterizer::SampleTexture(MainTexture(*state), su, sv, out);
}

// With no texels in extraTexture this gives white, 1 in all four channels.
void Fragment::SampleExtra(float su, float sv, float out[4]) const {
    Rasterizer::SampleTexture(state->extraTexture, su, sv, out);
}

// Clears the part of the viewport that lies inside the target. Rows here are in buffer order, so y
// needs no flip. Colour and stencil are chosen separately; the stencil is set to 0 and is skipped
// when the target has none.
void Rasterizer::Clear(const RasterTarget& target, const uint8_t rgba[4], bool color, bool stencil) {
    for (int y = std::max(0, target.y0); y < std::min(target.height, target.y1); ++y) {
        const int x0 = std::max(0, target.x0), x1 = std::min(target.width, target.x1);
        if (x1 <= x0) continue;
        if (color) {
            uint8_t* p = target.rgba + (static_cast<size_t>(y) * static_cast<size_t>(target.width) + static_cast<size_t>(x0)) * 4;
            for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, rgba, 4);
        }
        if (stencil && target.stencil)
            std::memset(target.stencil + static_cast<size_t>(y) * static_cast<size_t>(target.width) + static_cast<size_t>(x0),
                        0, static_cast<size_t>(x1 - x0));
    }
}

} // namespace KilnEngine::Rendering
