// What the headless launcher view reports beyond its bar: alert boxes as
// they open and the hot update's outcome (files and bytes, or none needed).

#include "app/LauncherScreenTestSupport.h"

#include "foundation/manager/SaveManager.h"
#include "startup/launch/AlertPanel.h"
#include "startup/launch/UpdateHelper.h"

#include <optional>
#include <string>

namespace {

using App::HotUpdateTally;
using App::LauncherConsole;

TEST(HotUpdateTally, CountsTheEntriesTheNewListChanged) {
    // The four sizes add up to 605 bytes, the total expected when there is no earlier list.
    const std::string oldList = "1;Android.ab;aaa;100\n1;lua/main.ab;bbb;200\n1;texts.ab;ccc;300\n1;gone.ab;ddd;5\n";
    struct Case {
        const char* name;
        std::string oldList, newList;
        // Expected totals over entries that are new or differ in some field. In the second-version
        // row Android.ab (101) and texts.ab (300) make 401: texts.ab counts although just its
        // first field moved from 1 to 2. Removed entries add nothing, and a line with too few
        // fields is skipped.
        int64_t files, bytes;
    } cases[] = {
        {"same list", oldList, oldList, 0, 0},
        {"first list", "", oldList, 4, 605},
        {"new version, md5 and size",
         oldList, "2;Android.ab;aab;101\r\n1;lua/main.ab;bbb;200\r\n2;texts.ab;ccc;300\r\n", 2,
         401},
        {"new file, removed file", oldList,
         "1;Android.ab;aaa;100\n1;lua/main.ab;bbb;200\n1;texts.ab;ccc;300\n2;news.ab;eee;70", 1, 70},
        {"short and blank lines", "", "\n\n2;a.ab;m\n2;b.ab;m;9;extra\n;;;\n", 1, 9},
        {"negative size counts as none", "", "2;a.ab;m;-5\n", 1, 0},
    };
    for (const Case& c : cases) {
        const HotUpdateTally tally = HotUpdateTally::Between(c.oldList, c.newList);
        EXPECT_EQ(tally.files, c.files) << c.name;
        EXPECT_EQ(tally.bytes, c.bytes) << c.name;
    }
    EXPECT_EQ((HotUpdateTally{1, 10}).Describe(), "1 file, 10 bytes (10 B)");
    // Units step by 1024: 46301 / 1024 is 45.2.
    EXPECT_EQ((HotUpdateTally{3, 46301}).Describe(), "3 files, 46301 bytes (45.2 KB)");
    EXPECT_EQ((HotUpdateTally{2, 3 * 1024 * 1024}).Describe(), "2 files, 3145728 bytes (3.0 MB)");
}

class LauncherConsoleReports : public AppTests::LauncherScreenTest {
protected:
    // Adds the console in its plain stream form and runs two frames, so it is already watching the
    // launcher when a test raises its first event.
    LauncherConsoleReports() : LauncherScreenTest("launcher-console-reports") {
        AddConsole(false);
        frames.Step(2);
    }
};

TEST_F(LauncherConsoleReports, TheDownloadedFilesAndBytesFollowTheUpdateState) {
    ASSERT_TRUE(ui);
    // The baseline for the tally. Against the list saved below, Android.ab changed (120) and
    // texts.ab is new (30), which gives 2 files and 150 bytes; lua/main.ab stays the same.
    Manager::SaveManager::Instance()->set_HotInfoSaved("1;Android.ab;aaa;100\n1;lua/main.ab;bbb;200\n");
    ui->OnLaunchStateEntered.Invoke(LauncherConsole::kCheckHotUpdateState);
    ui->OnLaunchStateEntered.Invoke(LauncherConsole::kUpdateHotFilesState);
    frames.Step(2);
    // Saved by the state once its batch succeeded, before it hands over.
    Manager::SaveManager::Instance()->set_HotInfoSaved("2;Android.ab;abc;120\n1;lua/main.ab;bbb;200\n2;texts.ab;t;30\n");
    ui->OnLaunchStateEntered.Invoke(LauncherConsole::kGotoLuaState);
    frames.Step();
    const std::string text = out.str();
    // If the state line were missing, the position would be npos and the order check below would
    // fail as well.
    const size_t state = text.find("launch: Launch.GotoLuaState\n");
    const size_t tally = text.find("hot update: downloaded 2 files, 150 bytes (150 B)\n");
    ASSERT_NE(tally, std::string::npos) << text;
    EXPECT_LT(state, tally) << text;
    EXPECT_EQ(text.find("nothing to download"), std::string::npos) << text;
}

TEST_F(LauncherConsoleReports, ACheckThatHandsOverAtOnceSaysNothingWasNeeded) {
    ASSERT_TRUE(ui);
    ui->OnLaunchStateEntered.Invoke("Launch.ReqPrimaryConfState");
    ui->OnLaunchStateEntered.Invoke(LauncherConsole::kCheckHotUpdateState);
    // The update state is left out between the check and this one, which is what makes the console
    // say that nothing was needed. No frame is stepped before counting, so the line has to be
    // written during the event itself.
    ui->OnLaunchStateEntered.Invoke(LauncherConsole::kGotoLuaState);
    EXPECT_EQ(Count("hot update: nothing to download, the content is current\n"), 1u) << out.str();
    EXPECT_EQ(Count("hot update: downloaded"), 0u) << out.str();
}

TEST_F(LauncherConsoleReports, EachAlertIsReportedOnceAsItOpens) {
    ASSERT_TRUE(ui);
    const auto alert = Launch::UpdateHelper::ShowAlert(std::string("Hint"), std::string("Network abnormal"),
                                                       std::string("Confirm"), {}, std::nullopt, {}, false);
    ASSERT_TRUE(alert);
    // The box stays open for five frames, yet may be reported just once.
    frames.Step(5);
    EXPECT_EQ(Count("alert: Hint: Network abnormal\n"), 1u) << out.str();
    // Closes the first box and lets frames pass before the same text is shown again, so the second
    // report must come from the new box and not from a change of wording.
    alert->OnPositiveClick();
    frames.Step(2);
    Launch::UpdateHelper::ShowAlert(std::string("Hint"), std::string("Network abnormal"), std::string("Confirm"), {},
                                    std::nullopt, {}, false);
    frames.Step(2);
    EXPECT_EQ(Count("alert: Hint: Network abnormal\n"), 2u) << "a second box is a second alert: " << out.str();
}

} // namespace
