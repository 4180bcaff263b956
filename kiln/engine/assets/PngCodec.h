#pragma once
// PNG reading and writing through libpng, for Texture2D. Pixels are RGBA32
// with the bottom row first (the engine's texture order); PNG stores the top
// row first, so both directions flip rows.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace KilnEngine::detail {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4, bottom row first
};

class PngCodec {
public:
    // Images beyond these are refused before any pixel memory is taken.
    static constexpr int MaxDimension = 16384;
    static constexpr size_t MaxPixelBytes = size_t{256} * 1024 * 1024;

    // Any PNG colour type and depth, converted to 8-bit RGBA. Throws
    // System::FormatException for data that is not a whole, valid PNG or
    // exceeds the limits.
    static RgbaImage Decode(std::span<const uint8_t> png);
    // Cheap look at the header: true and the size for a PNG signature + IHDR.
    static bool ReadSize(std::span<const uint8_t> png, int& width, int& height);
    // Throws System::ArgumentException when pixels does not match the size.
    static std::vector<uint8_t> Encode(int width, int height, std::span<const uint8_t> rgbaBottomUp);
};

} // namespace KilnEngine::detail
