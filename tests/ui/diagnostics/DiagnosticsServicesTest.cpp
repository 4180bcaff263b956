/*
 * Checks that Install links the seams called by lower layers to the real log panel and overlay,
 * and that Reset cuts the link. The test acts through the seams and reads the result on the panel
 * and overlay themselves.
 */
#include "DiagnosticsTestSupport.h"

#include "client/gameserver/NetworkManager.h"
#include "client/gameserver/seams/DebugInfoShowerNetMgr.h"
#include "foundation/config/seams/LogPanelSwitch.h"
#include "startup/launch/seams/LogPanelView.h"
#include "startup/lua/seams/LogPanelFont.h"

namespace DiagnosticsTests {
namespace {

class ServicesTest : public DiagnosticsTest {
protected:
    // Runs after the base constructor has cleared the statics; the matching Reset runs before the
    // base destructor clears them again.
    ServicesTest() { DiagnosticsServices::Install(); }
    ~ServicesTest() override { DiagnosticsServices::Reset(); }
};

TEST_F(ServicesTest, TheLowerLayersSeamsReachThePanelAndTheOverlay) {
    MakePanelRoot();
    Foundation::Seams::LogPanelSwitch::SetLogEnable(true);
    EXPECT_TRUE(LogPanel::IsCapturing());
    LuaFramework::Seams::LogPanelFont::ChangeFont();
    EXPECT_TRUE(LogPanel::_isCanChangeFonts());
    Launch::Seams::LogPanelView::ShowLogPanel();
    ASSERT_TRUE(LogPanel::_instance());
    EXPECT_EQ(loader->requests.size(), 1u) << "the font asked for before the panel existed";

    // The game connection stores itself when it wakes.
    Ref<Manager::NetworkManager> net = Make("Net")->AddComponent<Manager::NetworkManager>();
    EXPECT_EQ(DebugInfoShower::NetMgr(), net);

    Foundation::Seams::LogPanelSwitch::SetLogEnable(false);
    EXPECT_FALSE(LogPanel::IsCapturing());
    DiagnosticsServices::Reset();
    Launch::Seams::LogPanelView::ShowLogPanel();
    // Closed directly, so the seam call that follows would show the panel again if it were still
    // linked.
    LogPanel::CloseLogPanel();
    Launch::Seams::LogPanelView::ShowLogPanel();
    EXPECT_FALSE(LogPanel::_instance()->gameObject()->activeSelf()) << "the default shows nothing";
}

} // namespace
} // namespace DiagnosticsTests
