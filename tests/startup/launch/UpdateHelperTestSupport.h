#pragma once
// Shared fixture of the launcher-utility tests: a clean engine on a fake
// clock, the scene's canvas root "Panel", captured logs, and every static
// these tests touch put back afterwards.

#include "foundation/ui/SceneRoot.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Resources.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/ResourcesLoad.h"
#include "kiln/engine/ui/Canvas.h"
#include "startup/launch/UpdateHelper.h"
#include "startup/resources/ShellResources.h"

#include <gtest/gtest.h>

namespace LaunchTests {

class LaunchUiTest : public ::testing::Test {
protected:
    static constexpr float kFrameSeconds = 0.1f;

    LaunchUiTest() : frames(kFrameSeconds) {
        ResetStatics();
        panel = KilnEngine::SceneObject::Create(SceneRoot::CanvasRootName);
        panel->AddComponent<KilnEngine::Canvas>();
    }
    ~LaunchUiTest() override { ResetStatics(); }

    static void ResetStatics() {
        SceneRoot::ResetForTests();
        Launch::ShellResources::ResetForTests();
        Launch::UpdateHelper::ResetForTests();
        KilnEngine::ResourcesAssets::ResetForTests();
        KilnEngine::Resources::ResetForTests();
        KilnEngine::ComponentSerialization::ResetForTests();
    }

    // Children of the canvas root with this name.
    int CountUnderPanel(const std::string& name) const {
        int count = 0;
        for (int i = 0; i < panel->transform()->childCount(); ++i)
            if (panel->transform()->GetChild(i)->gameObject()->name() == name) ++count;
        return count;
    }

    KilnEngine::LogCapture capture;
    KilnEngine::FrameDriver frames;
    KilnEngine::Ref<KilnEngine::SceneObject> panel;
};

} // namespace LaunchTests
