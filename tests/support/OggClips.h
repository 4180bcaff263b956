#pragma once
// Ogg Vorbis clips for tests, made by the real encoder: a mono or stereo
// sine written as WAV, encoded with oggenc, and measured with ogginfo
// (vorbis-tools). Empty results mean the tools are missing.

#include "support/RunCommand.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace KilnTests {

inline void WriteSineWav(const std::string& path, int rate, int64_t frames, int channels) {
    auto le = [](std::ofstream& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const uint32_t dataSize = static_cast<uint32_t>(frames * channels * 2);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    le(out, 36 + dataSize, 4);
    out.write("WAVEfmt ", 8);
    le(out, 16, 4);
    le(out, 1, 2);
    le(out, static_cast<uint32_t>(channels), 2);
    le(out, static_cast<uint32_t>(rate), 4);
    le(out, static_cast<uint32_t>(rate * channels * 2), 4);
    le(out, static_cast<uint32_t>(channels * 2), 2);
    le(out, 16, 2);
    out.write("data", 4);
    le(out, dataSize, 4);
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            le(out, static_cast<uint16_t>(static_cast<int16_t>(8000.0 * std::sin(0.05 * static_cast<double>(i) * (c + 1)))), 2);
}

// Encodes `frames` sine samples per channel into `folder`/`name`.ogg; the
// bytes, or empty without oggenc.
inline std::vector<uint8_t> MakeOggClip(const std::string& folder, const std::string& name, int rate, int64_t frames,
                                        int channels = 1) {
    const std::string wav = folder + "/" + name + ".wav";
    const std::string ogg = folder + "/" + name + ".ogg";
    WriteSineWav(wav, rate, frames, channels);
    std::remove(ogg.c_str());
    RunCommand("oggenc -Q -o '" + ogg + "' '" + wav + "'");
    std::ifstream in(ogg, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ogginfo's "Playback length: 0m:00.500s" in seconds.
inline std::optional<double> OggInfoSeconds(const std::string& path) {
    const std::string info = RunCommand("ogginfo '" + path + "'");
    const size_t at = info.find("Playback length:");
    if (at == std::string::npos) return std::nullopt;
    int minutes = 0;
    double seconds = 0.0;
    if (std::sscanf(info.c_str() + at, "Playback length: %dm:%lfs", &minutes, &seconds) != 2) return std::nullopt;
    return minutes * 60.0 + seconds;
}

} // namespace KilnTests
