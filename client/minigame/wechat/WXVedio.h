#pragma once
// Sdk.Wechat.WXVedio: a video the WeChat host plays over or under the game
// view. Create* asks WXSdk's host by "WXVedio.<operation>" and keeps the id
// it answers; the host's "videoEnded" and "videoError" events for that id
// call videoEndCallback and errorCallback. CreateInRect plays in the screen
// rectangle of a UI rectangle as the camera sees it (an overlay canvas's
// rectangle without one). Nothing on the Android build. Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector3.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace KilnEngine {
class Camera;
class RectTransform;
}

namespace Sdk::Wechat {

class WXVedio : public std::enable_shared_from_this<WXVedio> {
public:
    System::Action<> videoEndCallback;
    System::Action<> errorCallback;

    void Create(const std::string& url);
    void CreateUnderGameView(const std::string& url, float x, float y, float width, float height);
    void CreateInRect(const std::string& url, const KilnEngine::Ref<KilnEngine::RectTransform>& rectangle,
                      const KilnEngine::Ref<KilnEngine::Camera>& videoCamera, bool underGameView, bool loop);
    void DestroyVideo();

    // The host's id of the video playing; 0 for none.
    int64_t id() const noexcept { return m_Id; }

    // The host's video events, by id.
    static void HostEvent(const std::string& name, int64_t id);
    static void ResetForTests() { s_Videos.clear(); }

private:
    void OnVideoPlay();
    void OnVideoEnded();
    void OnVideoError();
    // Keeps the host's id (a video playing before is destroyed first).
    void Adopt(int64_t id);

    std::array<KilnEngine::Vector3, 4> _worldCorners{};
    int64_t m_Id = 0;

    static inline std::map<int64_t, std::weak_ptr<WXVedio>> s_Videos;
};

} // namespace Sdk::Wechat
