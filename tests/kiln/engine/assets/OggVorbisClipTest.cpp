// Ogg Vorbis clips through the asset layer, made by oggenc: the exact
// sample count (checked against ogginfo's length), samples decoded on
// demand, and damaged streams failing their load.

#include "AssetTestSupport.h"

#include "kiln/engine/assets/AssetBundleWriter.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/OggVorbisDecoder.h"

#include "support/OggClips.h"
#include "support/ScratchFolder.h"

#include <cmath>

using namespace KilnEngine;
using namespace KilnTests;

namespace {

class OggVorbisClipTest : public AssetTest {
protected:
    // Wraps the bytes in a one-clip bundle and loads it from memory. An empty result means that
    // the bundle or the clip inside it failed to load. Unloading the previous bundle with true
    // destroys its clip too, so finish with one clip before asking for the next.
    Ref<AudioClip> LoadClip(const std::vector<uint8_t>& encoded) {
        if (m_Bundle) m_Bundle->Unload(true); // one bundle of a name at a time
        AssetBundleWriter writer("audio.ab");
        writer.AddAudioClip("Assets/Audio/clip.ogg", encoded);
        m_Bundle = AssetBundle::LoadFromMemory(writer.ToBytes());
        if (!m_Bundle) return {};
        return m_Bundle->LoadAsset<AudioClip>("Assets/Audio/clip.ogg");
    }
    ScratchFolder scratch{"ogg-clips"};
    Ref<AssetBundle> m_Bundle;
};

TEST_F(OggVorbisClipTest, LengthsAreExactAndMatchTheEncoderTools) {
    struct Case {
        int rate;
        int64_t frames;
        int channels;
    };
    // None of these counts fills whole codec blocks: 44100 * 3 + 17 is 132317 frames, and 7 frames
    // is shorter than the smallest Vorbis block of 64 samples. The exact length therefore has to
    // come from the stream's end position, not from the blocks decoded.
    for (const Case& c : {Case{22050, 11025, 1}, Case{44100, 44100 * 3 + 17, 2}, Case{8000, 100, 1},
                          Case{48000, 7, 2}}) {
        const std::string name = "sine" + std::to_string(c.rate) + "_" + std::to_string(c.frames);
        const std::vector<uint8_t> encoded = MakeOggClip(scratch.Path(), name, c.rate, c.frames, c.channels);
        if (encoded.empty()) GTEST_SKIP() << "oggenc is not installed";
        const std::optional<double> seconds = OggInfoSeconds(scratch.File(name + ".ogg"));
        ASSERT_TRUE(seconds) << "ogginfo reads " << name;
        Ref<AudioClip> clip = LoadClip(encoded);
        ASSERT_TRUE(clip) << name;
        // samples() counts per channel: the stereo clip of 132317 frames reports 132317, not
        // 264634.
        EXPECT_EQ(clip->samples(), c.frames) << name;
        EXPECT_EQ(clip->channels(), c.channels) << name;
        EXPECT_EQ(clip->frequency(), c.rate) << name;
        EXPECT_NEAR(clip->length(), *seconds, 0.0011) << name;
    }
}

TEST_F(OggVorbisClipTest, GetDataDecodesTheRangeAskedForOnDemand) {
    const std::vector<uint8_t> encoded = MakeOggClip(scratch.Path(), "sine", 22050, 4000, 1);
    if (encoded.empty()) GTEST_SKIP() << "oggenc is not installed";
    Ref<AudioClip> clip = LoadClip(encoded);
    ASSERT_TRUE(clip);
    std::vector<float> all(4000);
    ASSERT_TRUE(clip->GetData(all, 0));
    // The sine at amplitude 8000/32768 survives the lossy coding closely.
    double error = 0.0;
    for (size_t i = 0; i < all.size(); ++i)
        error = std::max(error, std::abs(all[i] - 8000.0 / 32768.0 * std::sin(0.05 * static_cast<double>(i))));
    // The sine peaks at about 0.244, so a silent decode would be off by that much and fail.
    EXPECT_LT(error, 0.05);
    // Filled with 1 so that the zeros expected past the end must have been written by GetData. Ten
    // samples from 3995 of 4000 are five real ones and five zeros, and the call still returns
    // true.
    std::vector<float> tail(10, 1.0f);
    ASSERT_TRUE(clip->GetData(tail, 3995));
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(tail[i], all[3995 + i]);
    for (size_t i = 5; i < 10; ++i) EXPECT_EQ(tail[i], 0.0f) << "past the end";
    EXPECT_FALSE(clip->GetData(tail, -1));
}

TEST_F(OggVorbisClipTest, DamagedStreamsFailTheirLoad) {
    const std::vector<uint8_t> encoded = MakeOggClip(scratch.Path(), "sine", 22050, 22050, 1);
    if (encoded.empty()) GTEST_SKIP() << "oggenc is not installed";
    std::vector<uint8_t> truncated(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(encoded.size() * 2 / 3));
    std::vector<uint8_t> cutAtPage = encoded;
    // Drop the last page whole: every page is complete, the stream has no end.
    for (size_t i = encoded.size() - 27; i > 0; --i)
        if (std::equal(encoded.begin() + static_cast<std::ptrdiff_t>(i), encoded.begin() + static_cast<std::ptrdiff_t>(i) + 4, "OggS")) {
            // The search runs backwards from the last offset where a 27-byte Ogg page header could
            // fit, so the first match is the last page. Cutting at i keeps the pages before it
            // untouched.
            cutAtPage.resize(i);
            break;
        }
    std::vector<uint8_t> flipped = encoded;
    flipped[flipped.size() / 2] ^= 0x5A; // a page's checksum no longer holds
    // Twelve bytes end inside the first page header, which takes at least 27.
    const std::vector<uint8_t> headerOnly(encoded.begin(), encoded.begin() + 12);
    for (const auto& [label, bytes] : {std::pair{"truncated", truncated}, std::pair{"last page gone", cutAtPage},
                                       std::pair{"flipped byte", flipped}, std::pair{"cut inside the header", headerOnly}}) {
        OggVorbisFacts facts;
        std::string error;
        EXPECT_FALSE(OggVorbisDecoder::Verify(bytes, facts, error)) << label;
        EXPECT_FALSE(error.empty()) << label;
        EXPECT_FALSE(LoadClip(bytes)) << label;
    }
    // Shows that the refusals above came from the damage and left nothing behind that blocks a
    // later load.
    EXPECT_TRUE(LoadClip(encoded)) << "the whole stream still loads";
}

} // namespace
