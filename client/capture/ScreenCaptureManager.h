#pragma once
// ScreenCaptureManager: renders a list of cameras into an off-screen image
// at the end of the frame and gives it as JPEG bytes (quality 75) to a
// callback, or writes them to a file. Each capture takes a temporary render
// texture of the size (24-bit depth), renders the cameras into it in order
// (each camera's own target restored afterwards), reads it back into a
// texture and encodes that. Destroyed cameras are skipped. A size outside
// 1..16384, or an image too large to read back, is logged and the callback
// gets null (a file capture writes nothing). Made on first use through
// ManagerBuilder; main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"
#include "kiln/engine/render/Camera.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Manager {

class ScreenCaptureManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Manager.ScreenCaptureManager";
    static constexpr int kJpegQuality = 75;
    static constexpr int kDepthBits = 24;
    static constexpr int kMaxSide = 16384;

    using Bytes = std::shared_ptr<std::vector<uint8_t>>;
    using BytesCallback = System::Action<Bytes>;
    using Cameras = std::vector<KilnEngine::Ref<KilnEngine::Camera>>;

    void CaptureToBytes(int width, int height, BytesCallback callback, Cameras cameras);
    // Makes the file's folder when missing; failures to make it, to encode
    // or to write are ignored.
    void CaptureToFile(int width, int height, const std::string& filePath, Cameras cameras);

    // The capture itself, now: the JPEG bytes, or null (logged).
    static Bytes Capture(int width, int height, const Cameras& cameras);

private:
    KilnEngine::Routine CaptureRoutine(int width, int height, BytesCallback callback, Cameras cameras);
    KilnEngine::Routine FileRoutine(int width, int height, std::string filePath, Cameras cameras);
};

} // namespace Manager
