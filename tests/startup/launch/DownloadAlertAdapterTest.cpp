// The package downloader's alert seam shown in the launcher's own box.

#include "startup/launch/DownloadAlertAdapter.h"

#include "startup/launch/UpdateHelperTestSupport.h"

#include "kiln/engine/Object.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Text.h"

#include <string>

namespace {

using KilnEngine::Ref;

// The seam is static, so the adapter installed in the constructor is taken out again in the
// destructor and doesn't stay in place for other tests.
class DownloadAlertAdapterTest : public LaunchTests::LaunchUiTest {
protected:
    DownloadAlertAdapterTest() { Launch::DownloadAlertAdapter::Install(); }
    ~DownloadAlertAdapterTest() override { Networking::DownloadAlert::Reset(); }

    // Each callback appends its letter, so one string shows which choices ran, how often and in
    // what order. An empty name asks for no button on that side.
    void Show(const std::string& positive, const std::string& negative) {
        Networking::DownloadAlert::ShowAlert("Hint", "Too little storage", positive,
                                             System::Action<>([this] { calls += "P"; }), negative,
                                             System::Action<>([this] { calls += "N"; }));
    }

    std::string calls;
};

TEST_F(DownloadAlertAdapterTest, TheSeamOpensTheBuiltInBoxAndRunsTheChosenButton) {
    Show("Retry", "Cancel");
    Ref<AlertPanel> box = KilnEngine::Object::FindObjectOfType<AlertPanel>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title()->text(), "Hint");
    EXPECT_EQ(box->content()->text(), "Too little storage");
    EXPECT_EQ(box->positiveBtnName()->text(), "Retry");
    EXPECT_EQ(box->negativeBtnName()->text(), "Cancel");
    EXPECT_EQ(calls, "") << "nothing is chosen before a click";
    // Calls the click handler directly. The choice runs inside it, while the box is only looked
    // for again after a frame has passed.
    box->OnNegativeClick();
    EXPECT_EQ(calls, "N");
    frames.Step();
    EXPECT_FALSE(KilnEngine::Object::FindObjectOfType<AlertPanel>()) << "the box closes after the choice";
}

TEST_F(DownloadAlertAdapterTest, AnEmptyNameHidesItsButtonAndABoxWithoutButtonsIsNeverShown) {
    Show("Retry", "");
    Ref<AlertPanel> box = KilnEngine::Object::FindObjectOfType<AlertPanel>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->positiveBtn()->gameObject()->activeSelf());
    EXPECT_FALSE(box->negativeBtn()->gameObject()->activeSelf());
    box->OnPositiveClick();
    // Lets the first box go away; otherwise the search after the next `Show` could find it and not
    // tell whether a new one was opened.
    frames.Step();

    Show("", "");
    EXPECT_FALSE(KilnEngine::Object::FindObjectOfType<AlertPanel>()) << "it could never be closed";
    // P comes from the click on the first box. N comes from the second `Show`, with no click or
    // frame in between, so a caller waiting for a choice isn't left without one.
    EXPECT_EQ(calls, "PN") << "the negative choice is made at once";
    EXPECT_TRUE(capture.Contains("DownloadAlertAdapter.ShowAlert"));
}

} // namespace
