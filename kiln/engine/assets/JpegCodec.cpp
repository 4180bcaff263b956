/*
 * Compresses a tightly packed RGBA image to JPEG in memory with one libjpeg-turbo call, then
 * copies the result into a vector. Bad input and encoder failures both leave as exceptions.
 */
#include "kiln/engine/assets/JpegCodec.h"

#include "kiln/base/Exceptions.h"

#include <turbojpeg.h>

#include <algorithm>
#include <string>

namespace KilnEngine::detail {

namespace {
// Frees the compressor and its output on every exit path.
struct Compressor {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    ~Compressor() {
        // The library allocates this buffer, so its own tjFree has to release it.
        if (out) tjFree(out);
        if (handle) tjDestroy(handle);
    }
};
} // namespace

std::vector<uint8_t> JpegCodec::Encode(int width, int height, std::span<const uint8_t> rgbaBottomUp, int quality) {
    // A 2x2 image must be exactly 16 bytes. Widening before multiplying keeps a large size from
    // overflowing int.
    if (width <= 0 || height <= 0 ||
        rgbaBottomUp.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        throw System::ArgumentException("JPEG pixels: " + std::to_string(rgbaBottomUp.size()) + " bytes for " +
                                        std::to_string(width) + "x" + std::to_string(height) + " RGBA");
    Compressor compressor;
    if (!compressor.handle) throw System::InvalidOperationException("JPEG encode: libjpeg-turbo did not start");
    unsigned long size = 0;
    const int result = tjCompress2(compressor.handle, rgbaBottomUp.data(), width, width * 4, height, TJPF_RGBA,
                                   &compressor.out, &size, TJSAMP_420, std::clamp(quality, 1, 100),
                                   TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT);
    if (result != 0)
        throw System::InvalidOperationException(std::string("JPEG encode: ") + tjGetErrorStr2(compressor.handle));
    // The copy is made before compressor's destructor frees out.
    return std::vector<uint8_t>(compressor.out, compressor.out + size);
}

} // namespace KilnEngine::detail
