/*
 * Checks textures, sprites, materials and the reading of audio headers, all on data made in
 * memory. Images come from MakePng with a known gradient, so single pixels can be compared by
 * coordinate. The audio files are put together byte by byte by two helpers, which write just
 * enough of each container for its header to be read.
 */
#include "AssetTestSupport.h"

#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/Texture2D.h"

using namespace KilnEngine;
using namespace KilnTests;

namespace {

class Texture2DTest : public AssetTest {};

// The image is 5 by 3, so swapped axes or a flipped row order would change the result. Loading
// also replaces the texture's initial 1 by 1 size.
TEST_F(Texture2DTest, PngRoundTripKeepsPixelsAndBottomLeftOrigin) {
    Ref<Texture2D> texture = Object::Create<Texture2D>(1, 1);
    ASSERT_TRUE(texture->LoadImage(MakePng(5, 3, Gradient)));
    EXPECT_EQ(texture->width(), 5);
    EXPECT_EQ(texture->height(), 3);
    EXPECT_EQ(texture->GetPixels32()[0], Gradient(0, 0)) << "first pixel is the bottom-left one";
    EXPECT_EQ(Color32(texture->GetPixel(4, 2)), Gradient(4, 2));
    EXPECT_EQ(Color32(texture->GetPixel(99, -5)), Gradient(4, 0)) << "reads clamp to the edge";

    // One pixel is changed before encoding, so the copy can only match if the PNG is made from the
    // current pixels and not from the loaded file.
    texture->SetPixel(1, 2, Color(1, 0, 0, 1));
    Ref<Texture2D> copy = Object::Create<Texture2D>(1, 1);
    ASSERT_TRUE(copy->LoadImage(texture->EncodeToPNG()));
    EXPECT_EQ(copy->GetPixels32(), texture->GetPixels32());
}

TEST_F(Texture2DTest, LoadImageRefusesBadDataAndKeepsTheTexture) {
    Ref<Texture2D> texture = Object::Create<Texture2D>(2, 2);
    std::vector<uint8_t> png = MakePng(4, 4, Gradient);
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<uint8_t> huge = png;
    // Byte 16 follows the 8-byte signature and the chunk's 4-byte length and 4-byte type, so it is
    // the top byte of the big-endian width: 4 becomes 0x7F000004.
    huge[16] = 0x7F; // width far beyond the limit, in the header
    for (const auto& bad : {Bytes(""), Bytes("\x89PNG nope"), truncated, huge}) {
        EXPECT_FALSE(texture->LoadImage(bad));
        // The source image is 4 wide, so a width other than 2 would mean that a failed load had
        // already changed the texture.
        EXPECT_EQ(texture->width(), 2);
    }
}

TEST_F(Texture2DTest, NotReadableTexturesRefusePixelAccess) {
    Ref<Texture2D> texture = Object::Create<Texture2D>(1, 1);
    // The second argument makes the texture give up pixel access after loading; its size stays
    // known.
    ASSERT_TRUE(texture->LoadImage(MakePng(2, 2, Gradient), true));
    EXPECT_FALSE(texture->isReadable());
    EXPECT_EQ(texture->width(), 2);
    EXPECT_THROW(texture->GetPixel(0, 0), System::InvalidOperationException);
    EXPECT_THROW(texture->EncodeToPNG(), System::InvalidOperationException);
    EXPECT_THROW(texture->GetPixels32(), System::InvalidOperationException);
}

TEST_F(Texture2DTest, SpriteCreateChecksItsRectangle) {
    Ref<Texture2D> texture = Object::Create<Texture2D>(8, 4);
    Ref<Sprite> sprite = Sprite::Create(texture, Rect(2, 0, 4, 4), Vector2(0.25f, 1.0f), 32.0f);
    // The pivot goes in as a fraction of the rectangle and comes out in pixels: 0.25 * 4 = 1 and
    // 1.0 * 4 = 4.
    EXPECT_EQ(sprite->pivot(), Vector2(1.0f, 4.0f));
    EXPECT_EQ(sprite->pixelsPerUnit(), 32.0f);
    EXPECT_THROW(Sprite::Create(nullptr, Rect(0, 0, 1, 1), Vector2()), System::ArgumentNullException);
    // On the 8 by 4 texture these are too wide, start left of the edge, have no width, and run
    // past the far corner (7 + 2 = 9, 3 + 2 = 5).
    for (const Rect& bad : {Rect(0, 0, 9, 4), Rect(-1, 0, 2, 2), Rect(0, 0, 0, 2), Rect(7, 3, 2, 2)})
        EXPECT_THROW(Sprite::Create(texture, bad, Vector2()), System::ArgumentException);
    EXPECT_THROW(Sprite::Create(texture, Rect(0, 0, 1, 1), Vector2(), 0.0f), System::ArgumentException);
}

// A property name holds one value whatever its type, so setting a float drops the colour stored
// under that name. Keywords act as a set: enabling twice stores one entry, and disabling an absent
// one does nothing.
TEST_F(Texture2DTest, MaterialPropertiesShareOneNameSpace) {
    Ref<Material> material = Object::Create<Material>("UI/Default");
    EXPECT_FALSE(material->HasProperty("_Color"));
    EXPECT_EQ(material->GetColor("_Color"), Color());
    material->SetColor("_Color", Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(material->GetVector("_Color"), Vector4(0.1f, 0.2f, 0.3f, 0.4f)) << "colours read as vectors";
    material->SetFloat("_Color", 2.0f);
    EXPECT_EQ(material->GetColor("_Color"), Color()) << "the float replaced the colour";
    material->EnableKeyword("GRAY");
    material->EnableKeyword("GRAY");
    material->DisableKeyword("MISSING");
    EXPECT_EQ(material->shaderKeywords(), std::vector<std::string>{"GRAY"});
    material->DisableKeyword("GRAY");
    EXPECT_FALSE(material->IsKeywordEnabled("GRAY"));

    Ref<Texture2D> texture = Object::Create<Texture2D>(1, 1);
    material->set_mainTexture(texture);
    // Copying makes a new object with its own instance id, but the texture is shared, not cloned.
    Ref<Material> copy = Object::Create<Material>(*material);
    EXPECT_EQ(copy->mainTexture(), texture);
    EXPECT_NE(copy->GetInstanceID(), material->GetInstanceID());
    Object::DestroyImmediate(texture);
    EXPECT_FALSE(material->mainTexture());
}

// Builds a 16-bit PCM file with silent samples. The little-endian sizes must agree with each
// other: for 2 channels and 10 frames the data is 10 * 2 * 2 = 40 bytes and the file 84.
std::vector<uint8_t> Wav(int channels, int rate, int frames) {
    std::vector<uint8_t> d;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { d.push_back(static_cast<uint8_t>(v)); d.push_back(static_cast<uint8_t>(v >> 8)); };
    const uint32_t dataSize = static_cast<uint32_t>(frames * channels * 2);
    d.insert(d.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes of tag and length, so the 44 header bytes count as
    // 36.
    u32(36 + dataSize);
    d.insert(d.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    d.insert(d.end(), {'d', 'a', 't', 'a'});
    u32(dataSize);
    d.resize(d.size() + dataSize);
    return d;
}

// Builds two pages: the first carries the identification header with channels and rate, the last
// only matters for its granule position, which gives the stream's length in samples.
std::vector<uint8_t> OggVorbis(int channels, int rate, int64_t lastGranule) {
    auto page = [](int64_t granule, const std::vector<uint8_t>& packet) {
        std::vector<uint8_t> p{'O', 'g', 'g', 'S', 0, 0};
        for (int i = 0; i < 8; ++i) p.push_back(static_cast<uint8_t>(granule >> (8 * i)));
        p.resize(p.size() + 12, 0); // serial, sequence, crc
        p.push_back(1);
        // A single length byte describes the packet, so packets must stay under 255 bytes; the
        // ones here have 30 and 40.
        p.push_back(static_cast<uint8_t>(packet.size()));
        p.insert(p.end(), packet.begin(), packet.end());
        return p;
    };
    std::vector<uint8_t> id{1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, static_cast<uint8_t>(channels)};
    for (int i = 0; i < 4; ++i) id.push_back(static_cast<uint8_t>(rate >> (8 * i)));
    id.resize(30, 0);
    std::vector<uint8_t> out = page(0, id);
    const std::vector<uint8_t> last = page(lastGranule, std::vector<uint8_t>(40, 0xAA));
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

TEST_F(Texture2DTest, AudioHeadersGiveChannelsFrequencyAndLength) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        AudioClipInfo expected;
    };
    // This file is cut to 20 bytes below, which ends right after the format chunk's size. The type
    // can still be recognised, but channels, rate and length must read as 0.
    const std::vector<uint8_t> shortWav = Wav(2, 8000, 10);
    const Case cases[] = {
        {"wav", Wav(2, 22050, 11025), {2, 22050, 11025, AudioType::Wav}},
        {"ogg", OggVorbis(1, 48000, 96000), {1, 48000, 96000, AudioType::OggVorbis}},
        {"unknown", Bytes("ID3 mp3 maybe"), {0, 0, 0, AudioType::Unknown}},
        {"truncated wav", std::vector<uint8_t>(shortWav.begin(), shortWav.begin() + 20),
         {0, 0, 0, AudioType::Wav}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AudioClipInfo info = AudioClip::ReadInfo(c.bytes);
        EXPECT_EQ(info.channels, c.expected.channels);
        EXPECT_EQ(info.frequency, c.expected.frequency);
        EXPECT_EQ(info.samples, c.expected.samples);
        EXPECT_EQ(info.type, c.expected.type);
    }
    Ref<AudioClip> clip = AudioClip::FromEncoded("click", Wav(1, 1000, 500));
    // 500 frames at 1000 per second last half a second.
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
}

} // namespace
