#pragma once
// OggVorbisDecoder: Ogg Vorbis through libvorbisfile, from bytes in memory.
// Verify decodes the whole stream and checks that its pages fill the data
// to the end-of-stream page: a damaged or truncated stream fails, and the
// exact sample count replaces what the last page's header claims. Decode
// gives interleaved float samples of a range without keeping the rest.

#include <cstdint>
#include <span>
#include <string>

namespace KilnEngine {

struct OggVorbisFacts {
    int channels = 0;
    int frequency = 0;
    int64_t samples = 0; // per channel
};

class OggVorbisDecoder {
public:
    // True with the facts filled, else false with the reason.
    static bool Verify(std::span<const uint8_t> encoded, OggVorbisFacts& facts, std::string& error);
    // Fills `out` with interleaved samples from frame `offsetSamples` on
    // (zeros past the end). False when the data does not decode.
    static bool Decode(std::span<const uint8_t> encoded, int64_t offsetSamples, std::span<float> out);
};

} // namespace KilnEngine
