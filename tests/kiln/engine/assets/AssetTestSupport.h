#pragma once
// Shared set-up for the asset tests: a clean engine on a fake clock, the
// asset layer's statics reset, background work run inline (so completion
// frames are exact), a scratch folder and a log capture.

#include "support/ScratchFolder.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Resources.h"
#include "kiln/engine/assets/AssetAsyncQueue.h"
#include "kiln/engine/assets/AssetBundle.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/assets/PngCodec.h"
#include "kiln/engine/assets/ResourcesLoad.h"
#include "kiln/engine/math/Color.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KilnTests {

inline void ResetAssetLayer() {
    KilnEngine::AssetBundle::ResetForTests();
    KilnEngine::AssetTypeRegistry::ResetForTests();
    KilnEngine::ResourcesAssets::ResetForTests();
    KilnEngine::Resources::ResetForTests();
}

class AssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Driver = std::make_unique<KilnEngine::FrameDriver>();
        ResetAssetLayer();
        KilnEngine::detail::AssetAsyncQueue::SetExecutor(&KilnEngine::detail::AssetAsyncQueue::RunInline);
    }
    void TearDown() override {
        ResetAssetLayer();
        m_Driver.reset();
    }

    KilnEngine::FrameDriver& driver() { return *m_Driver; }

    std::unique_ptr<KilnEngine::FrameDriver> m_Driver;
    ScratchFolder m_Folder{"assets"};
    KilnEngine::LogCapture m_Log;
};

// A w x h PNG whose pixel (x, y) (bottom-left origin) is pixel(x, y).
inline std::vector<uint8_t> MakePng(int width, int height,
                                    const std::function<KilnEngine::Color32(int x, int y)>& pixel) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const KilnEngine::Color32 c = pixel(x, y);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    return KilnEngine::detail::PngCodec::Encode(width, height, rgba);
}

// Distinct colour per pixel, so orientation mistakes show.
inline KilnEngine::Color32 Gradient(int x, int y) {
    return KilnEngine::Color32(static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 40), 200, 255);
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

} // namespace KilnTests
