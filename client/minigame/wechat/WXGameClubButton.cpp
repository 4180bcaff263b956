/*
 * Passes each button operation to WXSdk's host link with the button's id first, and brings taps
 * back by the same id. Make enters the button in a static map of weak pointers, so the map never
 * keeps a button alive. Tapped looks the id up there and raises the callback OnTab stored.
 */
#include "client/minigame/wechat/WXGameClubButton.h"

#include "client/minigame/wechat/WXSdk.h"

namespace Sdk::Wechat {

std::shared_ptr<WXGameClubButton> WXGameClubButton::Make(int64_t id) {
    auto button = std::make_shared<WXGameClubButton>(id);
    // No destructor unregisters a button, so entries of dropped ones are swept on the next Make.
    std::erase_if(s_Buttons, [](const auto& entry) { return entry.second.expired(); });
    s_Buttons[id] = button;
    return button;
}

void WXGameClubButton::Show() { WXSdk::Link().Tell("WXGameClubButton.Show", {m_Id}); }
void WXGameClubButton::Hide() { WXSdk::Link().Tell("WXGameClubButton.Hide", {m_Id}); }
void WXGameClubButton::SetIcon(int32_t icon) { WXSdk::Link().Tell("WXGameClubButton.SetIcon", {m_Id, icon}); }
void WXGameClubButton::SetType(int32_t type) { WXSdk::Link().Tell("WXGameClubButton.SetType", {m_Id, type}); }
void WXGameClubButton::SetText(const std::string& text) {
    WXSdk::Link().Tell("WXGameClubButton.SetText", {m_Id, text});
}
void WXGameClubButton::SetImage(const std::string& img) {
    WXSdk::Link().Tell("WXGameClubButton.SetImage", {m_Id, img});
}

void WXGameClubButton::OnTab(System::Action<> callback) {
    if (!WXSdk::Link().HasHost()) return;
    m_OnTab = std::move(callback);
    WXSdk::Link().Tell("WXGameClubButton.OnTab", {m_Id});
}

void WXGameClubButton::OffTab() {
    if (!WXSdk::Link().HasHost()) return;
    m_OnTab = nullptr;
    WXSdk::Link().Tell("WXGameClubButton.OffTab", {m_Id});
}

void WXGameClubButton::Tapped(int64_t id) {
    auto found = s_Buttons.find(id);
    if (found == s_Buttons.end()) return;
    // The locked pointer keeps the button alive while its callback runs, even if the callback
    // drops the last other reference.
    if (std::shared_ptr<WXGameClubButton> button = found->second.lock()) HostLink::Raise(button->m_OnTab);
}

} // namespace Sdk::Wechat
