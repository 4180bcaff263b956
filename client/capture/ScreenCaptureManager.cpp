/*
 * Draws cameras into a temporary render texture and turns the result into JPEG bytes.
 * CaptureToBytes and CaptureToFile start coroutines that wait for the end of the frame and then
 * call Capture, which does its work in one go and can also be called directly. Capture reports
 * failure as null, and the routines pass that on to the callback or skip the write.
 */
#include "client/capture/ScreenCaptureManager.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FileAtomic.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/render/RenderTexture.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace Manager {

namespace {

// Releases the temporary texture and restores each camera's target also
// when the read-back throws.
struct CaptureScope {
    KilnEngine::Ref<KilnEngine::RenderTexture> target;
    KilnEngine::Ref<KilnEngine::RenderTexture> previousActive;
    ~CaptureScope() {
        // The earlier active texture goes back first, so that the temporary one is no longer
        // active when it is released. The target is null if getting it threw.
        KilnEngine::RenderTexture::set_active(previousActive);
        if (target) KilnEngine::RenderTexture::ReleaseTemporary(target);
    }
};

} // namespace

ScreenCaptureManager::Bytes ScreenCaptureManager::Capture(int width, int height, const Cameras& cameras) {
    // Checked before anything is allocated: sides of 1 and 16384 pass, 0 and 16385 do not.
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        KilnEngine::Debug::LogError(
            System::Format("ScreenCaptureManager: capture size {0}x{1} is outside 1..{2}", width, height, kMaxSide));
        return nullptr;
    }
    try {
        CaptureScope scope;
        scope.previousActive = KilnEngine::RenderTexture::active();
        scope.target = KilnEngine::RenderTexture::GetTemporary(width, height, kDepthBits,
                                                              KilnEngine::RenderTextureFormat::ARGB32);
        for (const KilnEngine::Ref<KilnEngine::Camera>& camera : cameras) {
            KilnEngine::Camera* live = camera.TryGet();
            if (!live) continue;
            const KilnEngine::Ref<KilnEngine::RenderTexture> own = live->targetTexture();
            live->set_targetTexture(scope.target);
            live->Render();
            live->set_targetTexture(own);
        }
        // ReadPixels is given no source texture, so the target has to be active before it runs.
        KilnEngine::RenderTexture::set_active(scope.target);
        KilnEngine::Ref<KilnEngine::Texture2D> image = KilnEngine::Object::Create<KilnEngine::Texture2D>(
            width, height, KilnEngine::TextureFormat::RGBA32, false);
        image->ReadPixels(KilnEngine::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)), 0, 0);
        image->Apply();
        auto bytes = std::make_shared<std::vector<uint8_t>>(image->EncodeToJPG(kJpegQuality));
        KilnEngine::Object::DestroyImmediate(image);
        return bytes;
    } catch (const std::exception& error) {
        KilnEngine::Debug::LogError(std::string("ScreenCaptureManager: capture failed: ") + error.what());
        return nullptr;
    }
}

void ScreenCaptureManager::CaptureToBytes(int width, int height, BytesCallback callback, Cameras cameras) {
    StartCoroutine(CaptureRoutine(width, height, std::move(callback), std::move(cameras)));
}

void ScreenCaptureManager::CaptureToFile(int width, int height, const std::string& filePath, Cameras cameras) {
    const std::filesystem::path target(filePath);
    std::error_code ignored;
    // The folder is made at the time of the call, before the capture. A bare name such as shot.jpg
    // has no parent and skips this; an error goes into the code instead of being thrown.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    StartCoroutine(FileRoutine(width, height, filePath, std::move(cameras)));
}

// Parameters are taken by value so that the coroutine owns them across the wait, when the caller's
// arguments may be gone.
KilnEngine::Routine ScreenCaptureManager::CaptureRoutine(int width, int height, BytesCallback callback,
                                                         Cameras cameras) {
    co_await KilnEngine::WaitForEndOfFrame{};
    Bytes bytes = Capture(width, height, cameras);
    if (callback) callback(bytes);
}

KilnEngine::Routine ScreenCaptureManager::FileRoutine(int width, int height, std::string filePath, Cameras cameras) {
    co_await KilnEngine::WaitForEndOfFrame{};
    Bytes bytes = Capture(width, height, cameras);
    // A failed capture ends before the write, so an existing file stays as it was.
    if (!bytes) co_return;
    // A failed write leaves the old file whole; the failure is not reported.
    (void)KilnEngine::FileAtomic::WriteAllBytes(filePath, *bytes);
}

} // namespace Manager
