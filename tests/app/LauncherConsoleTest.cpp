// The headless launcher view: the line it renders, and what it writes to a
// terminal and to a plain stream as the launcher screen changes.

#include "app/LauncherScreenTestSupport.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using App::LauncherConsole;
using App::LauncherLine;

TEST(LauncherLine, RendersTheVisiblePartsOnly) {
    struct Case {
        const char* name;
        LauncherLine line;
        // Decides whether the ellipsis is drawn; a plain render leaves it out.
        bool animated;
        std::string rendered;
    };
    // The bar is 24 cells wide, so 0.5 fills 12 of them. In the rows below 7.0 is clamped to a
    // full bar, and a value that is not a number draws an empty one.
    const std::string half = "[" + std::string(12, '#') + std::string(12, '.') + "] ";
    const Case cases[] = {
        {"nothing_shown", {}, true, ""},
        {"tips_only", {false, 0.0f, "", true, "Loading", ".."}, true, "Loading.."},
        {"tips_plain", {false, 0.0f, "", true, "Loading", ".."}, false, "Loading"},
        {"bar_and_tips", {true, 0.5f, "50.0%", true, "Updating", "..."}, true, half + "50.0%  Updating..."},
        {"bar_only", {true, 1.0f, "100.0%", false, "hidden", ""}, true, "[" + std::string(24, '#') + "] 100.0%"},
        {"bar_out_of_range", {true, 7.0f, "x", false, "", ""}, true, "[" + std::string(24, '#') + "] x"},
        {"bar_not_a_number", {true, std::nanf(""), "x", false, "", ""}, true, "[" + std::string(24, '.') + "] x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line.Render(c.animated), c.rendered) << c.name;
    }
}

TEST(LauncherLine, TheEllipsisAndTheEasedValueDoNotCountAsAChangeOfText) {
    const LauncherLine a{true, 0.2f, "50.0%", true, "Updating", "."};
    LauncherLine b = a;
    // The bar moves from 0.2 to 0.4 while its text stays at 50.0%: such easing steps must not
    // count as a new line on a plain stream.
    b.shownProgress = 0.4f;
    b.ellipsis = "...";
    EXPECT_TRUE(a.SameText(b));
    b.progressText = "60.0%";
    EXPECT_FALSE(a.SameText(b));
}

class LauncherConsoleTest : public AppTests::LauncherScreenTest {
protected:
    LauncherConsoleTest() : LauncherScreenTest("launcher-console") {}
};

TEST_F(LauncherConsoleTest, ThePlainStreamGetsOneLinePerChangeOfText) {
    ASSERT_TRUE(ui);
    AddConsole(false);
    frames.Step(2);
    // The three calls come between two frames, so the console sees their combined result and
    // prints one line for them.
    ui->ShowTips("Updating", true);
    ui->SetProgressBarActive(true);
    ui->SetProgressBar(0.5f);
    frames.Step(10); // the bar eases and the dots move: no new lines
    ui->SetProgressBar(1.0f);
    frames.Step(3);
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << out.str();
    // Compares the end of the line only, since the number of filled cells depends on how far the
    // bar has eased when the line is written.
    auto endsWith = [](const std::string& line, const std::string& tail) {
        return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(endsWith(lines[0], "] 50.0%  Updating")) << lines[0];
    EXPECT_TRUE(endsWith(lines[1], "] 100.0%  Updating")) << lines[1];
    EXPECT_EQ(lines[0].front(), '[');
}

// A download batch that ends between two frames: its last sample and the
// bar's hiding come in one frame, after the console saw only the reset bar.
TEST_F(LauncherConsoleTest, ABarSetAndHiddenWithinOneFrameEndsOnWhereItWasLeft) {
    ASSERT_TRUE(ui);
    for (bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "plain");
        // Empties the shared stream, so the second pass does not find the first one's lines.
        out.str("");
        KilnEngine::Ref<KilnEngine::SceneObject> console = KilnEngine::SceneObject::Create("console");
        // Created by hand, not through AddConsole, so that each pass can choose its mode and
        // destroy its console at the end.
        console->AddComponent<App::LauncherConsole>(&out, terminal);
        frames.Step(2);
        ui->ShowTips("Updating", true);
        ui->SetProgressBarActive(true);
        ui->ResetProgressBar();
        // Lets the console see the bar at its reset value before the last sample arrives.
        frames.Step(2);
        // No frame runs between this sample, the hiding and the state event, so the console has no
        // update of its own in which to notice the full bar.
        ui->SetProgressBar(1.0f, "100%(0.00MB/0.00MB)0KB/s");
        ui->SetProgressBarActive(false);
        ui->OnLaunchStateEntered.Invoke("Launch.GotoLuaState");
        frames.Step(2);
        const std::string text = out.str();
        const std::string full = "[" + std::string(LauncherConsole::kBarWidth, '#') + "] 100%(0.00MB/0.00MB)0KB/s  Updating\n";
        const size_t done = text.find(full);
        ASSERT_NE(done, std::string::npos) << text;
        // The search starts at the finished bar; a 0.0% line before it is expected from the reset.
        EXPECT_EQ(text.find("] 0.0%", done), std::string::npos) << "nothing of the bar after its end\n" << text;
        EXPECT_LT(done, text.find("launch: Launch.GotoLuaState")) << "the bar's end goes above the next state\n" << text;
        EXPECT_EQ(Count("100%(0.00MB/0.00MB)"), 1u) << text;
        // Without this the first console would still be writing to the same stream during the
        // second pass, and the count of one would not hold.
        KilnEngine::Object::DestroyImmediate(console);
    }
}

TEST_F(LauncherConsoleTest, ABarHiddenAsItWasShownGetsNoFurtherLine) {
    ASSERT_TRUE(ui);
    AddConsole(false);
    frames.Step(2);
    ui->SetProgressBarActive(true);
    ui->SetProgressBar(0.4f);
    // The 40.0% line is written here, so hiding the bar afterwards leaves nothing new to say,
    // unlike the unseen last sample in the test above.
    frames.Step(2);
    ui->SetProgressBarActive(false);
    frames.Step(2);
    EXPECT_EQ(Count("40.0%"), 1u) << out.str();
}

TEST_F(LauncherConsoleTest, AStateLineGoesAboveTheBarWhichATerminalRedrawsInPlace) {
    ASSERT_TRUE(ui);
    AddConsole(true);
    frames.Step(2);
    ui->ShowTips("Updating", false);
    ui->SetProgressBarActive(true);
    ui->SetProgressBar(1.0f);
    frames.Step(3);
    ui->OnLaunchStateEntered.Invoke("Launch.GotoLuaState");
    frames.Step();
    const std::string text = out.str();
    // Carriage return goes back to the first column and the escape sequence ESC [ K erases to the
    // end of the line, so the new bar replaces the old one.
    EXPECT_NE(text.find("\r\x1b[K["), std::string::npos) << "the bar is redrawn over itself";
    const size_t state = text.find("\r\x1b[Klaunch: Launch.GotoLuaState\n");
    ASSERT_NE(state, std::string::npos) << "the state line first clears the bar";
    // Searching from the state line onwards ignores earlier redraws. The match cannot be the state
    // line itself, because a bracket must follow the erase sequence.
    EXPECT_NE(text.find("\r\x1b[K[", state), std::string::npos) << "and the bar comes back below it";

    // Destroys the launcher while its bar is still an open line on the terminal; the newline has
    // to follow within one frame, so later output starts on a line of its own.
    KilnEngine::Object::DestroyImmediate(ui->gameObject());
    frames.Step();
    EXPECT_EQ(out.str().back(), '\n') << "the launcher's end closes the line";
}

} // namespace
