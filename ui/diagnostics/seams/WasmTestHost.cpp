/*
 * Keeps one host for the whole process and hands it out through Current; Set, Reset and Current
 * share the slot in Installed, which is never left null.
 */
#include "ui/diagnostics/seams/WasmTestHost.h"

#include "client/minigame/wechat/WXSdk.h"

namespace KilnEngine::Seams {

namespace {

// The WeChat facade itself; without a host it answers its defaults.
class WXSdkHost final : public IWasmTestHost {
public:
    void GetLaunchInfo() override { (void)::Sdk::Wechat::WXSdk::GetLaunchInfo(); }
    void AddMiniGameShowHandler(System::Action<> handler) override {
        ::Sdk::Wechat::WXSdk::OnMiniGameShowHandler += handler;
    }
    void OpenPage(const std::string& page, System::Action<bool> callback) override {
        ::Sdk::Wechat::WXSdk::OpenPage(page, std::move(callback));
    }
};

// Built on first use, so a call made during static initialization still finds a host.
std::shared_ptr<IWasmTestHost>& Installed() {
    static std::shared_ptr<IWasmTestHost> s_Host = std::make_shared<WXSdkHost>();
    return s_Host;
}

} // namespace

// Set and Reset may destroy the host behind this reference, so fetch it anew.
IWasmTestHost& WasmTestHost::Current() { return *Installed(); }

void WasmTestHost::Set(std::shared_ptr<IWasmTestHost> host) {
    Installed() = host ? std::move(host) : std::make_shared<WXSdkHost>();
}

void WasmTestHost::Reset() { Set(nullptr); }

} // namespace KilnEngine::Seams
