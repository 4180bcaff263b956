#pragma once
// JPEG writing through libjpeg-turbo, for Texture2D.EncodeToJPG: RGBA32
// pixels with the bottom row first (the texture order), alpha dropped,
// 4:2:0 chroma. Quality is clamped to 1..100.

#include <cstdint>
#include <span>
#include <vector>

namespace KilnEngine::detail {

class JpegCodec {
public:
    static constexpr int DefaultQuality = 75;

    // Throws System::ArgumentException when pixels does not match the
    // size, System::InvalidOperationException when the encoder fails.
    static std::vector<uint8_t> Encode(int width, int height, std::span<const uint8_t> rgbaBottomUp,
                                       int quality = DefaultQuality);
};

} // namespace KilnEngine::detail
