/*
 * Checks and decodes Ogg Vorbis data held in memory. Both entry points wrap the bytes in an
 * OpenFile, whose read callback feeds vorbisfile, then pull blocks through DecodeAll into a lambda
 * that counts frames or copies samples. Verify first walks the page headers itself, so cut or
 * padded data is refused before the library is opened. Each call starts again at the first byte
 * and keeps nothing for the next.
 */
#include "kiln/engine/assets/OggVorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace KilnEngine {

namespace {

constexpr size_t kPageHeaderSize = 27;
constexpr size_t kSegmentCountOffset = 26;
constexpr uint8_t kEndOfStreamFlag = 0x04;
constexpr size_t kFlagsOffset = 5;
constexpr int kReadFrames = 4096;

struct MemoryStream {
    std::span<const uint8_t> data;
    size_t position = 0;
};

// Works like fread: the result counts whole items, not bytes, and 0 tells vorbisfile that the data
// has ended. With 10 bytes left, size 4 and count 5, it copies 8 bytes and returns 2.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto* stream = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    const size_t left = stream->data.size() - stream->position;
    const size_t items = std::min(count, left / size);
    std::memcpy(out, stream->data.data() + stream->position, items * size);
    stream->position += items * size;
    return items;
}

// Not seekable: vorbisfile then reads the stream once, front to back, and
// reports gaps (a page with a bad checksum) as holes instead of skipping.
constexpr ov_callbacks kCallbacks{&ReadMemory, nullptr, nullptr, nullptr};

// The pages must tile the data exactly, the last one ending the stream.
bool PagesComplete(std::span<const uint8_t> d, std::string& error) {
    size_t pos = 0;
    bool ended = false;
    while (pos < d.size()) {
        if (ended) {
            error = "data after the end-of-stream page";
            return false;
        }
        // The size test comes first so that the reads of the signature, segment count and flags
        // stay inside the data.
        if (d.size() - pos < kPageHeaderSize || std::memcmp(d.data() + pos, "OggS", 4) != 0) {
            error = "damaged page at byte " + std::to_string(pos);
            return false;
        }
        const size_t segments = d[pos + kSegmentCountOffset];
        if (d.size() - pos < kPageHeaderSize + segments) {
            error = "truncated page at byte " + std::to_string(pos);
            return false;
        }
        size_t body = 0;
        // The table after the header holds one length byte per segment, and their sum is the body.
        // Lengths 255, 255 and 10 give a page of 27 + 3 + 520 = 550 bytes.
        for (size_t i = 0; i < segments; ++i) body += d[pos + kPageHeaderSize + i];
        const size_t pageSize = kPageHeaderSize + segments + body;
        if (d.size() - pos < pageSize) {
            error = "truncated page at byte " + std::to_string(pos);
            return false;
        }
        ended = (d[pos + kFlagsOffset] & kEndOfStreamFlag) != 0;
        pos += pageSize;
    }
    // Empty data skips the loop and fails here.
    if (!ended) {
        error = "the stream has no end-of-stream page";
        return false;
    }
    return true;
}

class OpenFile {
public:
    explicit OpenFile(std::span<const uint8_t> data) : m_Stream{data} {
        m_Open = ov_open_callbacks(&m_Stream, &m_File, nullptr, 0, kCallbacks) == 0;
    }
    ~OpenFile() {
        if (m_Open) ov_clear(&m_File);
    }
    // The opened OggVorbis_File keeps the address of m_Stream, so the object must stay where it
    // was built.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool open() const noexcept { return m_Open; }
    OggVorbis_File& file() noexcept { return m_File; }

private:
    MemoryStream m_Stream;
    OggVorbis_File m_File{};
    bool m_Open = false;
};

// Calls sink(frames, channels, planar) for each decoded block; false on a
// decode error.
template <class Sink>
bool DecodeAll(OggVorbis_File& file, Sink&& sink) {
    int section = 0;
    for (;;) {
        float** planar = nullptr;
        // The planar buffers belong to the library and hold only until the next read. Zero frames
        // is the end of the stream; a negative count is a hole or corrupt data.
        const long frames = ov_read_float(&file, &planar, kReadFrames, &section);
        if (frames == 0) return true;
        if (frames < 0) return false;
        // Asked again for each block, because chained streams may differ in channel count.
        const vorbis_info* info = ov_info(&file, -1);
        if (!info) return false;
        // A sink that returns false has enough; that is an early stop, not an error.
        if (!sink(frames, info->channels, planar)) return true;
    }
}

} // namespace

bool OggVorbisDecoder::Verify(std::span<const uint8_t> encoded, OggVorbisFacts& facts, std::string& error) {
    if (!PagesComplete(encoded, error)) return false;
    OpenFile open(encoded);
    if (!open.open()) {
        error = "not an Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&open.file(), -1);
    if (!info || info->channels <= 0 || info->rate <= 0) {
        error = "bad stream header";
        return false;
    }
    // Written before the audio is decoded, so a later failure leaves these two set. The facts
    // count only when the result is true.
    facts.channels = info->channels;
    facts.frequency = static_cast<int>(info->rate);
    int64_t total = 0;
    bool sameLayout = true;
    const bool decoded = DecodeAll(open.file(), [&](long frames, int channels, float**) {
        sameLayout = sameLayout && channels == facts.channels;
        total += frames;
        return true;
    });
    if (!decoded) {
        error = "damaged audio data";
        return false;
    }
    if (!sameLayout) {
        error = "the channel count changes inside the stream";
        return false;
    }
    facts.samples = total;
    return true;
}

bool OggVorbisDecoder::Decode(std::span<const uint8_t> encoded, int64_t offsetSamples, std::span<float> out) {
    // Zeroing first gives silence past the end of the stream, and also when opening fails.
    std::fill(out.begin(), out.end(), 0.0f);
    OpenFile open(encoded);
    if (!open.open()) return false;
    int64_t skip = std::max<int64_t>(offsetSamples, 0);
    size_t written = 0;
    return DecodeAll(open.file(), [&](long frames, int channels, float** planar) {
        long first = 0;
        // Without seeking, the frames before the offset are decoded and dropped. For offset 5000
        // and blocks of 1024, four blocks go whole (4096) and copying starts at frame 904 of the
        // fifth.
        if (skip > 0) {
            first = static_cast<long>(std::min<int64_t>(skip, frames));
            skip -= first;
        }
        for (long f = first; f < frames && written < out.size(); ++f)
            for (int c = 0; c < channels && written < out.size(); ++c) out[written++] = planar[c][f];
        // Once `out` is full, the remaining stream is not decoded and has no effect on the result.
        return written < out.size();
    });
}

} // namespace KilnEngine
