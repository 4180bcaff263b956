/*
 * Routes requests from the lower layers to the static entry points of the log panel and the
 * overlay. Install registers the component fields first, then hands one shared forwarding object
 * to the four seams; Reset undoes the seam part and leaves the registrations in place.
 */
#include "ui/diagnostics/DiagnosticsServices.h"

#include "ui/diagnostics/DebugInfoShower.h"
#include "ui/diagnostics/LogPanel.h"
#include "ui/diagnostics/LogPanelTemplate.h"

#include "client/gameserver/seams/DebugInfoShowerNetMgr.h"
#include "foundation/config/seams/LogPanelSwitch.h"
#include "startup/launch/seams/LogPanelView.h"
#include "startup/lua/framework/ConfSerialization.h"
#include "startup/lua/seams/LogPanelFont.h"

#include "kiln/engine/assets/ComponentSerialization.h"

#include <memory>

namespace KilnEngine {

namespace {

// Holds no state of its own: each override passes its call straight on, which is why a single
// object can stand behind four interfaces.
class PanelSeams final : public Foundation::Seams::ILogPanelSwitch,
                         public LuaFramework::Seams::ILogPanelFont,
                         public Launch::Seams::ILogPanelView,
                         public Manager::IDebugInfoShowerNetMgr {
public:
    void SetLogEnable(bool enable) override { LogPanel::SetLogEnable(enable); }
    void ChangeFont() override { LogPanel::ChangeFont(); }
    void ShowLogPanel() override { LogPanel::ShowLogPanel(); }
    void SetNetMgr(Ref<Manager::NetworkManager> netMgr) override { DebugInfoShower::NetMgr() = std::move(netMgr); }
};

} // namespace

void DiagnosticsServices::RegisterComponents() {
    LogPanelTemplate::RegisterComponents();
    // Looked up by type name first, so calling RegisterComponents again does not register the
    // overlay twice.
    if (!ComponentSerialization::Find(DebugInfoShower::TypeName)) DebugInfoShower::RegisterSerialization();
    // The font template carries a RefConf.
    LuaFramework::RegisterConfSerialization();
}

void DiagnosticsServices::Install() {
    RegisterComponents();
    auto seams = std::make_shared<PanelSeams>();
    Foundation::Seams::LogPanelSwitch::Set(seams);
    LuaFramework::Seams::LogPanelFont::Set(seams);
    Launch::Seams::LogPanelView::Set(seams);
    Manager::DebugInfoShowerNetMgr::Set(seams);
}

// Leaves the seams connected; Reset is the call that disconnects them.
void DiagnosticsServices::ResetForTests() {
    LogPanel::ResetForTests();
    LogPanelTemplate::ResetForTests();
    DebugInfoShower::ResetForTests();
}

void DiagnosticsServices::Reset() {
    Foundation::Seams::LogPanelSwitch::Reset();
    LuaFramework::Seams::LogPanelFont::Reset();
    Launch::Seams::LogPanelView::Reset();
    Manager::DebugInfoShowerNetMgr::Reset();
}

} // namespace KilnEngine
