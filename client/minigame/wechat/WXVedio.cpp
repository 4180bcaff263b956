/*
 * Runs one host video per object. Each Create form asks the host for an id and hands it to Adopt,
 * which replaces the object's earlier video and enters the new one in a static map of weak
 * pointers. HostEvent finds the object through that map, and DestroyVideo removes the entry.
 */
#include "client/minigame/wechat/WXVedio.h"

#include "client/minigame/wechat/WXSdk.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectTransformUtility.h"

#include <algorithm>

namespace Sdk::Wechat {

void WXVedio::Adopt(int64_t id) {
    // This must come before m_Id is overwritten, or the old video's id would be lost. It also runs
    // when the new id is 0, so a failed creation still ends the earlier video.
    if (m_Id != 0) DestroyVideo();
    m_Id = id;
    if (id == 0) return;
    std::erase_if(s_Videos, [](const auto& entry) { return entry.second.expired(); });
    // The object must be owned by a shared_ptr; otherwise this pointer is empty and the host's
    // events never reach it.
    s_Videos[id] = weak_from_this();
}

void WXVedio::Create(const std::string& url) {
    if (!WXSdk::Link().HasHost()) return;
    Adopt(WXSdk::Link().Ask<int64_t>("WXVedio.Create", {url}, 0));
}

void WXVedio::CreateUnderGameView(const std::string& url, float x, float y, float width, float height) {
    if (!WXSdk::Link().HasHost()) return;
    Adopt(WXSdk::Link().Ask<int64_t>("WXVedio.CreateUnderGameView",
                                     {url, static_cast<double>(x), static_cast<double>(y),
                                      static_cast<double>(width), static_cast<double>(height)},
                                     0));
}

void WXVedio::CreateInRect(const std::string& url, const KilnEngine::Ref<KilnEngine::RectTransform>& rectangle,
                           const KilnEngine::Ref<KilnEngine::Camera>& videoCamera, bool underGameView, bool loop) {
    if (!WXSdk::Link().HasHost()) return;
    if (!rectangle) {
        KilnEngine::Debug::LogError("WXVedio.CreateInRect, no rectangle (nil or destroyed)");
        return;
    }
    rectangle->GetWorldCorners(_worldCorners);
    float left = 0, bottom = 0, right = 0, top = 0;
    // Builds the box that encloses the four projected corners, the first one seeding all sides.
    // Points (10, 20), (10, 80), (110, 80) and (110, 20) give left 10, bottom 20, width 100 and
    // height 60.
    for (size_t i = 0; i < _worldCorners.size(); ++i) {
        const KilnEngine::Vector2 point = KilnEngine::RectTransformUtility::WorldToScreenPoint(videoCamera, _worldCorners[i]);
        left = i == 0 ? point.x : std::min(left, point.x);
        right = i == 0 ? point.x : std::max(right, point.x);
        bottom = i == 0 ? point.y : std::min(bottom, point.y);
        top = i == 0 ? point.y : std::max(top, point.y);
    }
    Adopt(WXSdk::Link().Ask<int64_t>("WXVedio.CreateInRect",
                                     {url, static_cast<double>(left), static_cast<double>(bottom),
                                      static_cast<double>(right - left), static_cast<double>(top - bottom),
                                      underGameView, loop},
                                     0));
}

void WXVedio::DestroyVideo() {
    if (m_Id == 0) return;
    const int64_t id = m_Id;
    // Cleared before the host is told, so a second call, even one made during Tell, returns at the
    // check above.
    m_Id = 0;
    s_Videos.erase(id);
    WXSdk::Link().Tell("WXVedio.DestroyVideo", {id});
}

void WXVedio::OnVideoPlay() {
    // Playing shows the host can play video at all.
    WXSdk::_videoPlayerSupportCode = 1;
}

void WXVedio::OnVideoEnded() { HostLink::Raise(videoEndCallback); }

void WXVedio::OnVideoError() { HostLink::Raise(errorCallback); }

void WXVedio::HostEvent(const std::string& name, int64_t id) {
    auto found = s_Videos.find(id);
    if (found == s_Videos.end()) return;
    std::shared_ptr<WXVedio> video = found->second.lock();
    if (!video) return;
    if (name == "videoPlay") video->OnVideoPlay();
    else if (name == "videoEnded") video->OnVideoEnded();
    else if (name == "videoError") video->OnVideoError();
}

} // namespace Sdk::Wechat
