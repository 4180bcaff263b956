#pragma once
// Fixture of the headless launcher view tests: the executable's launcher
// screen built over an application in a scratch folder, stepped on 0.1 s
// frames, the launcher's statics reset before and after, and the stream a
// console writes to.

#include "app/BootScene.h"
#include "app/LauncherConsole.h"

#include "startup/launch/LauncherStaticsTestSupport.h"
#include "startup/launch/UpdateUI.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Object.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace AppTests {

class LauncherScreenTest : public ::testing::Test {
protected:
    static constexpr float kFrameSeconds = 0.1f;

    explicit LauncherScreenTest(const std::string& scratchLabel) : scratch(scratchLabel), frames(kFrameSeconds) {
        Reset();
        KilnEngine::ApplicationSettings settings;
        settings.persistentDataPath = scratch.File("data");
        KilnEngine::Application::Configure(settings);
        App::BuildLauncherScreen();
        ui = KilnEngine::Object::FindObjectOfType<UpdateUI>();
    }
    ~LauncherScreenTest() override { Reset(); }

    static void Reset() { LaunchTests::ResetLauncherStatics(); }

    // A console over `out`; `terminal` redraws its bar in place.
    void AddConsole(bool terminal) {
        KilnEngine::SceneObject::Create("console")->AddComponent<App::LauncherConsole>(&out, terminal);
    }

    // How often `text` stands in what the console wrote.
    size_t Count(const std::string& text) const {
        const std::string written = out.str();
        size_t count = 0;
        for (size_t at = written.find(text); at != std::string::npos; at = written.find(text, at + 1)) ++count;
        return count;
    }

    KilnTests::ScratchFolder scratch;
    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;
    KilnEngine::Ref<UpdateUI> ui;
    std::ostringstream out;
};

} // namespace AppTests
