/*
 * Converts between PNG bytes and bottom-up RGBA pixels with libpng's simplified API. Decode takes
 * the size straight from the header bytes, applies the limits, and only then lets libpng parse the
 * data and fill the buffer. Encode runs the writer twice, once to learn the output size and once
 * to write. Both get their row order from a negative stride, and both hold an ImageGuard so that
 * the library state is released on return or throw.
 */
#include "kiln/engine/assets/PngCodec.h"

#include "kiln/base/Exceptions.h"

#include <png.h>

#include <cstring>
#include <string>

namespace KilnEngine::detail {

namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kIhdrEnd = 24; // signature, chunk length, "IHDR", width, height
constexpr int kChannels = 4;

// PNG stores integers high byte first. Each byte is widened before the shift, so a top byte of
// 0x80 or more cannot reach a sign bit. Bytes 00 00 01 00 give 256.
uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void CheckSize(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > PngCodec::MaxDimension || height > PngCodec::MaxDimension)
        throw System::FormatException("PNG size " + std::to_string(width) + "x" + std::to_string(height) +
                                      " is outside 1.." + std::to_string(PngCodec::MaxDimension));
    // The side limit alone is not enough: 16384x16384 passes it but needs 1 GiB. 8192x8192 needs
    // exactly 256 MiB and is still accepted.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * kChannels > PngCodec::MaxPixelBytes)
        throw System::FormatException("PNG size " + std::to_string(width) + "x" + std::to_string(height) +
                                      " exceeds the pixel limit of " + std::to_string(PngCodec::MaxPixelBytes) +
                                      " bytes");
}

// Frees the libpng image state on every exit path.
struct ImageGuard {
    png_image* image;
    ~ImageGuard() { png_image_free(image); }
};

} // namespace

// Looks at the first 24 bytes only and applies no size limits; Decode adds those through
// CheckSize. On false, width and height are left untouched.
bool PngCodec::ReadSize(std::span<const uint8_t> png, int& width, int& height) {
    if (png.size() < kIhdrEnd) return false;
    if (png_sig_cmp(png.data(), 0, kSignatureSize) != 0) return false;
    if (std::memcmp(png.data() + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = ReadBigEndian32(png.data() + 16);
    const uint32_t h = ReadBigEndian32(png.data() + 20);
    // PNG allows sizes up to 2^31 - 1, which also keeps the casts to int positive.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

RgbaImage PngCodec::Decode(std::span<const uint8_t> png) {
    int width = 0;
    int height = 0;
    if (!ReadSize(png, width, height)) throw System::FormatException("not PNG data (bad signature or header)");
    CheckSize(width, height);

    png_image image;
    // libpng expects a zeroed structure with its version set. The zeroed state also lets the guard
    // free an image that was never opened.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        throw System::FormatException(std::string("PNG header: ") + image.message);
    // The header read by libpng must agree with the one checked above.
    if (static_cast<int64_t>(image.width) != width || static_cast<int64_t>(image.height) != height)
        throw System::FormatException("PNG header is inconsistent");
    // Set after the header is read, because that call stores the file's own format here. The new
    // value asks libpng to convert, and the size and stride macros below depend on it.
    image.format = PNG_FORMAT_RGBA;

    RgbaImage result;
    result.width = width;
    result.height = height;
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image)); // negative: bottom row first
    // libpng still gets the start of the buffer and works out the rows from the stride. For a 3x2
    // image the stride is -12: the top row lands at byte 12, the bottom row at 0.
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), stride, nullptr))
        throw System::FormatException(std::string("PNG data: ") + image.message);
    return result;
}

std::vector<uint8_t> PngCodec::Encode(int width, int height, std::span<const uint8_t> rgbaBottomUp) {
    if (width <= 0 || height <= 0 || width > MaxDimension || height > MaxDimension)
        throw System::ArgumentException("PNG size " + std::to_string(width) + "x" + std::to_string(height) +
                                        " is outside 1.." + std::to_string(MaxDimension));
    // libpng receives a bare pointer without a length, so this exact match is what keeps it from
    // reading past the span.
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * kChannels;
    if (rgbaBottomUp.size() != expected)
        throw System::ArgumentException("PNG pixels: " + std::to_string(rgbaBottomUp.size()) + " bytes for " +
                                        std::to_string(width) + "x" + std::to_string(height) + " RGBA");

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    ImageGuard guard{&image};
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));

    png_alloc_size_t size = 0;
    // With a null buffer libpng only computes the encoded size and stores it in `size`.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgbaBottomUp.data(), stride, nullptr))
        throw System::InvalidOperationException(std::string("PNG encode: ") + image.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgbaBottomUp.data(), stride, nullptr))
        throw System::InvalidOperationException(std::string("PNG encode: ") + image.message);
    // The second call sets `size` to the bytes it wrote, and the vector is cut to that.
    out.resize(size);
    return out;
}

} // namespace KilnEngine::detail
