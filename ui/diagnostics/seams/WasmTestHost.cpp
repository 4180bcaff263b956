#include "ui/diagnostics/seams/WasmTestHost.h"

namespace KilnEngine::Seams {

namespace {

class NoHost final : public IWasmTestHost {
public:
    void GetLaunchInfo() override {}
    void AddMiniGameShowHandler(System::Action<>) override {}
    void OpenPage(const std::string&, System::Action<bool>) override {}
};

std::shared_ptr<IWasmTestHost>& Installed() {
    static std::shared_ptr<IWasmTestHost> s_Host = std::make_shared<NoHost>();
    return s_Host;
}

} // namespace

IWasmTestHost& WasmTestHost::Current() { return *Installed(); }

void WasmTestHost::Set(std::shared_ptr<IWasmTestHost> host) {
    Installed() = host ? std::move(host) : std::make_shared<NoHost>();
}

void WasmTestHost::Reset() { Set(nullptr); }

} // namespace KilnEngine::Seams
