// Ogg Vorbis clips from outside (asset bundles, downloads) through the
// header read and the whole-stream check. A stream the check passes must
// decode, from its start and from its last frame, without error.

#include "FuzzSupport.h"

#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/OggVorbisDecoder.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {
constexpr size_t kDecodeFloats = 512;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::QuietEngineLog();
    const std::span<const uint8_t> bytes(data, size);
    (void)KilnEngine::AudioClip::ReadInfo(bytes);
    KilnEngine::OggVorbisFacts facts;
    std::string error;
    if (!KilnEngine::OggVorbisDecoder::Verify(bytes, facts, error)) {
        Fuzz::Check(!error.empty(), "a refused stream says why");
        return 0;
    }
    Fuzz::Check(facts.channels > 0 && facts.frequency > 0 && facts.samples >= 0, "verified facts are sane");
    std::vector<float> out(kDecodeFloats);
    Fuzz::Check(KilnEngine::OggVorbisDecoder::Decode(bytes, 0, out), "a verified stream decodes");
    Fuzz::Check(KilnEngine::OggVorbisDecoder::Decode(bytes, facts.samples > 0 ? facts.samples - 1 : 0, out),
                "a verified stream decodes from its end");
    return 0;
}
