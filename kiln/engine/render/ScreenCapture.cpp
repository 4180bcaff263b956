/*
 * Renders a fresh frame through ScreenView and hands its pixels on, either encoded as PNG and
 * written to disk or copied into a new texture. Rendering comes first in both paths, because it
 * may resize the screen buffer that the pixel span points into.
 */
#include "kiln/engine/render/ScreenCapture.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"
#include "kiln/engine/assets/PngCodec.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/ScreenView.h"

#include <vector>

namespace KilnEngine {

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
    Rendering::ScreenView::Render();
    const auto pixels = Rendering::ScreenView::pixels();
    std::vector<uint8_t> png;
    // An encoder exception becomes a log entry and false, so the caller sees the same result as
    // for a failed write.
    try {
        png = detail::PngCodec::Encode(Rendering::ScreenView::width(), Rendering::ScreenView::height(), pixels);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("ScreenCapture.CaptureScreenshot> ") + e.what());
        return false;
    }
    const FileAtomic::Result written = FileAtomic::WriteAllBytes(path, png);
    if (!written) Debug::LogError("ScreenCapture.CaptureScreenshot> " + written.error);
    return written.ok;
}

Ref<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    Rendering::ScreenView::Render();
    const auto pixels = Rendering::ScreenView::pixels();
    Ref<Texture2D> texture = Object::Create<Texture2D>(Rendering::ScreenView::width(), Rendering::ScreenView::height());
    // The span belongs to the view and the next frame overwrites it, so the texture gets its own
    // vector.
    texture->AdoptPixels(Rendering::ScreenView::width(), Rendering::ScreenView::height(),
                         std::vector<uint8_t>(pixels.begin(), pixels.end()), true);
    return texture;
}

} // namespace KilnEngine
