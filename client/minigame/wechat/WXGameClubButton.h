#pragma once
// Sdk.Wechat.WXGameClubButton: the WeChat host's game-club button, made by
// WXSdk.CreateGameClubButton with the host's id for it (null on the Android
// build). Each operation asks WXSdk's host by "WXGameClubButton.<operation>"
// with the id first; the host's "gameClubTap" event for the id calls the
// OnTab callback. Not for scripts. Main thread only.

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Sdk::Wechat {

class WXGameClubButton : public std::enable_shared_from_this<WXGameClubButton> {
public:
    explicit WXGameClubButton(int64_t id) : m_Id(id) {}

    // Registered so the host's taps find it (buttons are made shared).
    static std::shared_ptr<WXGameClubButton> Make(int64_t id);

    void Show();
    void Hide();
    void SetIcon(int32_t icon);
    void SetType(int32_t type);
    void OnTab(System::Action<> callback);
    void OffTab();
    void SetText(const std::string& text);
    void SetImage(const std::string& img);

    int64_t id() const noexcept { return m_Id; }

    // The host's tap on button `id`.
    static void Tapped(int64_t id);
    static void ResetForTests() { s_Buttons.clear(); }

private:
    int64_t m_Id = 0;
    System::Action<> m_OnTab;

    static inline std::map<int64_t, std::weak_ptr<WXGameClubButton>> s_Buttons;
};

} // namespace Sdk::Wechat
