/*
 * Forwards the log switch to whichever panel is installed, starting with one that ignores it.
 */
#include "foundation/config/seams/LogPanelSwitch.h"

namespace Foundation::Seams {

namespace {

class NoLogPanel final : public ILogPanelSwitch {
public:
    void SetLogEnable(bool) override {}
};

std::shared_ptr<ILogPanelSwitch>& Installed() {
    static std::shared_ptr<ILogPanelSwitch> s_Panel = std::make_shared<NoLogPanel>();
    return s_Panel;
}

} // namespace

void LogPanelSwitch::SetLogEnable(bool enable) {
    // The local copy keeps the panel alive if its own SetLogEnable installs another one.
    std::shared_ptr<ILogPanelSwitch> panel = Installed();
    panel->SetLogEnable(enable);
}

void LogPanelSwitch::Set(std::shared_ptr<ILogPanelSwitch> panel) {
    Installed() = panel ? std::move(panel) : std::make_shared<NoLogPanel>();
}

void LogPanelSwitch::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
