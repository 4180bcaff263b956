#pragma once
// ScreenCapture: the screen as a file or a texture. Each call renders a
// frame of the scene as it stands (ScreenView::Render) and takes it.

#include "kiln/engine/Ref.h"

#include <string>

namespace KilnEngine {

class Texture2D;

class ScreenCapture {
public:
    // Writes the screen as PNG to `path`, atomically (FileAtomic): false
    // with an error log when it can't.
    static bool CaptureScreenshot(const std::string& path);
    static Ref<Texture2D> CaptureScreenshotAsTexture();
};

} // namespace KilnEngine
