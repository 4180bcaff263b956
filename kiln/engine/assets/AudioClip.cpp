/*
 * Turns encoded sound bytes into a clip and reads channels, rate and length from the headers
 * without decoding audio. FromEncoded passes the bytes to ReadInfo, which tries the Ogg Vorbis
 * parser and then the WAV one, and moves bytes and facts together into the clip. Each parser
 * checks sizes before it reads fixed offsets, so cut-off data gives false or leaves fields at 0.
 * GetData works from the stored bytes.
 */
#include "kiln/engine/assets/AudioClip.h"

#include "kiln/engine/assets/OggVorbisDecoder.h"

#include <algorithm>
#include <cstring>

namespace KilnEngine {

namespace {

// Ogg page header: "OggS", version, flags, granule (8), serial, sequence, crc, segment count.
constexpr size_t kOggHeaderSize = 27;
constexpr size_t kOggGranuleOffset = 6;
constexpr size_t kOggSegmentCountOffset = 26;
// Vorbis identification packet: type 1, "vorbis", version (4), channels (1), rate (4).
constexpr size_t kVorbisIdSize = 16;
// Only the tail is searched for the last page: a page is at most ~64 KiB.
constexpr size_t kOggTailSearch = 70 * 1024;
constexpr size_t kWavHeaderSize = 12;
constexpr size_t kWavFmtMinSize = 16;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24); }
int64_t Le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// The identification packet must come first and starts right after the segment table: with 1
// segment it sits at 27 + 1 = 28, so 44 bytes are needed. info is written only once these checks
// pass.
bool ReadOggInfo(std::span<const uint8_t> d, AudioClipInfo& info) {
    if (d.size() < kOggHeaderSize || std::memcmp(d.data(), "OggS", 4) != 0) return false;
    const size_t segments = d[kOggSegmentCountOffset];
    const size_t packet = kOggHeaderSize + segments;
    if (d.size() < packet + kVorbisIdSize) return false;
    const uint8_t* id = d.data() + packet;
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) return false;
    info.type = AudioType::OggVorbis;
    info.channels = id[11];
    const uint32_t rate = Le32(id + 12);
    info.frequency = rate <= 0x7FFFFFFFu ? static_cast<int>(rate) : 0;
    // Length: the granule position of the last page is the sample count.
    const size_t from = d.size() > kOggTailSearch ? d.size() - kOggTailSearch : 0;
    // Walks backwards so the last page is met first. For 100 bytes the first i tested is 73, where
    // a 27-byte header just fits, which keeps the granule read inside the data.
    for (size_t i = d.size() - kOggHeaderSize + 1; i-- > from;) {
        if (std::memcmp(d.data() + i, "OggS", 4) == 0) {
            const int64_t granule = Le64(d.data() + i + kOggGranuleOffset);
            info.samples = std::max<int64_t>(granule, 0);
            break;
        }
    }
    return true;
}

bool ReadWavInfo(std::span<const uint8_t> d, AudioClipInfo& info) {
    if (d.size() < kWavHeaderSize || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        return false;
    info.type = AudioType::Wav;
    size_t pos = kWavHeaderSize;
    int blockAlign = 0;
    while (pos + 8 <= d.size()) {
        const uint8_t* chunk = d.data() + pos;
        const uint64_t size = Le32(chunk + 4);
        const uint64_t available = d.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= kWavFmtMinSize && available >= kWavFmtMinSize) {
            info.channels = Le16(chunk + 10);
            const uint32_t rate = Le32(chunk + 12);
            info.frequency = rate <= 0x7FFFFFFFu ? static_cast<int>(rate) : 0;
            blockAlign = Le16(chunk + 20);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A declared size beyond the end is cut to the bytes present. 1000 bytes in 4-byte
            // blocks give 250 samples; with no earlier fmt chunk blockAlign is 0 and samples stays
            // 0.
            const uint64_t dataSize = std::min(size, available);
            if (blockAlign > 0) info.samples = static_cast<int64_t>(dataSize / static_cast<uint64_t>(blockAlign));
            break;
        }
        // A 5-byte chunk advances pos by 8 + 6 = 14. The cap at available stops pos at the end of
        // the data.
        pos += 8 + static_cast<size_t>(std::min<uint64_t>(size + (size & 1), available)); // chunks pad to even
        if (size > available) break;
    }
    return true;
}

} // namespace

AudioClip::AudioClip(std::string name, std::vector<uint8_t> encoded, const AudioClipInfo& info)
    : Object(std::move(name)), m_Bytes(std::move(encoded)), m_Info(info) {}

AudioClipInfo AudioClip::ReadInfo(std::span<const uint8_t> encoded) {
    AudioClipInfo info;
    if (!ReadOggInfo(encoded, info)) {
        info = {};
        if (!ReadWavInfo(encoded, info)) info = {};
    }
    return info;
}

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const {
    if (m_Info.type != AudioType::OggVorbis || offsetSamples < 0) return false;
    return OggVorbisDecoder::Decode(m_Bytes, offsetSamples, data);
}

Ref<AudioClip> AudioClip::FromEncoded(std::string name, std::vector<uint8_t> encoded) {
    // Must run before encoded is moved from below.
    const AudioClipInfo info = ReadInfo(encoded);
    return Object::Create<AudioClip>(std::move(name), std::move(encoded), info);
}

} // namespace KilnEngine
