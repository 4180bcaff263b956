/*
 * Shows the age notice on a test canvas and follows it until it is closed. Show() creates a clone
 * under the panel, the clone wires its own close button, and a click asks for a destroy that lands
 * with the next frame, so tests step a frame before they look again. A last case swaps in a prefab
 * without the button.
 */
#include "startup/launch/SimpleAgeTips.h"

#include "startup/launch/UpdateHelperTestSupport.h"

#include "support/ScratchFolder.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/Button.h"

using namespace KilnEngine;
using LaunchTests::LaunchUiTest;

namespace {

constexpr const char* kCloneName = "AgeTips(Clone)";

class SimpleAgeTipsTest : public LaunchUiTest {
protected:
    // Gives null for a missing child as well as for a child without a Button, so callers assert on
    // the result before clicking.
    static Ref<UI::Button> CloseButton(const Ref<SimpleAgeTips>& tips) {
        Ref<Transform> child = tips->transform()->Find(SimpleAgeTips::CloseButtonName);
        return child ? child->gameObject()->GetComponent<UI::Button>() : nullptr;
    }
};

TEST_F(SimpleAgeTipsTest, ShowsUnderTheCanvasRootAndAnyClickClosesIt) {
    Ref<SimpleAgeTips> tips = SimpleAgeTips::Show();
    ASSERT_TRUE(tips);
    EXPECT_TRUE(tips->gameObject()->activeInHierarchy());
    EXPECT_EQ(tips->transform()->parent(), panel->transform());
    Ref<UI::Button> close = CloseButton(tips);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->onClick().listenerCount(), 1u) << "wired once, when the notice wakes";

    close->OnPointerClick();
    close->OnPointerClick(); // a second tap before the destroy lands does no harm
    frames.Step();
    // The variable still exists, but a Ref to a destroyed object tests false. The count below
    // confirms that the clone has left the canvas too.
    EXPECT_FALSE(tips);
    EXPECT_EQ(CountUnderPanel(kCloneName), 0);
}

TEST_F(SimpleAgeTipsTest, EachShowIsItsOwnNotice) {
    Ref<SimpleAgeTips> first = SimpleAgeTips::Show();
    Ref<SimpleAgeTips> second = SimpleAgeTips::Show();
    ASSERT_TRUE(first && second);
    // Closes the first of two open notices. The second must stay, so a click may reach its own
    // notice only.
    CloseButton(first)->OnPointerClick();
    frames.Step();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
}

TEST_F(SimpleAgeTipsTest, ANoticeWithoutItsCloseButtonIsShownAndReported) {
    KilnTests::ScratchFolder resources("age-tips-packaged");
    resources.Write("AgeTips.prefab", R"({"kilnPrefab": 1, "objects": [
        {"id": 1, "name": "AgeTips", "active": false, "components": [{"id": 2, "type": "KilnEngine.RectTransform"}]}]})");
    // The packaged resources are replaced before Show(), which then loads this bare prefab. It has
    // no child at all, so the button lookup fails, and that must give a log entry and not stop the
    // notice.
    Resources::SetRoot(resources.Path());
    Ref<SimpleAgeTips> tips = SimpleAgeTips::Show();
    ASSERT_TRUE(tips);
    EXPECT_TRUE(capture.Contains("has no button \"_AnyClickClose\""));
}

} // namespace
