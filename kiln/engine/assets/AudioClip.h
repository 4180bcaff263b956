#pragma once
// AudioClip: an encoded sound (Ogg Vorbis, WAV) with the facts known about it.
// A clip carries its encoded bytes only; GetData decodes Ogg Vorbis samples
// on demand. FromEncoded reads channels, frequency and length from Ogg Vorbis
// and WAV headers; for other data they stay 0 unless given. The asset
// decoder verifies Ogg Vorbis streams whole and counts their samples exactly.

#include "kiln/engine/Object.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace KilnEngine {

enum class AudioType { Unknown = 0, OggVorbis, Wav };

struct AudioClipInfo {
    int channels = 0;
    int frequency = 0;   // samples per second and channel
    int64_t samples = 0; // per channel
    AudioType type = AudioType::Unknown;
};

class AudioClip : public Object {
public:
    static constexpr const char* AssetTypeName = "AudioClip";

    AudioClip(std::string name, std::vector<uint8_t> encoded, const AudioClipInfo& info);
    // Facts from the headers of the data.
    static Ref<AudioClip> FromEncoded(std::string name, std::vector<uint8_t> encoded);
    // What the headers tell; unknown fields stay 0 (never throws).
    static AudioClipInfo ReadInfo(std::span<const uint8_t> encoded);

    int channels() const noexcept { return m_Info.channels; }
    int frequency() const noexcept { return m_Info.frequency; }
    int64_t samples() const noexcept { return m_Info.samples; }
    // Seconds; 0 when the frequency is unknown.
    float length() const noexcept {
        return m_Info.frequency > 0 ? static_cast<float>(static_cast<double>(m_Info.samples) / m_Info.frequency) : 0.0f;
    }
    AudioType audioType() const noexcept { return m_Info.type; }
    const std::vector<uint8_t>& encodedBytes() const noexcept { return m_Bytes; }
    // Interleaved samples from frame `offsetSamples` on into `data` (zeros
    // past the end); false for data that is not decodable Ogg Vorbis.
    bool GetData(std::span<float> data, int offsetSamples) const;

private:
    std::vector<uint8_t> m_Bytes;
    AudioClipInfo m_Info;
};

} // namespace KilnEngine
