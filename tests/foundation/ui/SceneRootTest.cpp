/*
 * Checks how SceneRoot finds the canvas root by the object name "Panel" and how long it keeps the
 * answer. The answer is cached outside the fixture, so the constructor and destructor both reset
 * it; otherwise one test's root could be seen by the next. Canvas objects come from MakeCanvas,
 * whose Canvas component gives them the RectTransform a root needs.
 */
#include "foundation/ui/SceneRoot.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneManager.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Canvas.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

namespace {

class SceneRootTest : public ::testing::Test {
protected:
    SceneRootTest() { SceneRoot::ResetForTests(); }
    ~SceneRootTest() override { SceneRoot::ResetForTests(); }

    static Ref<SceneObject> MakeCanvas(const std::string& name) {
        Ref<SceneObject> object = SceneObject::Create(name);
        object->AddComponent<Canvas>();
        return object;
    }

    LogCapture capture;
    FrameDriver frames;
};

TEST_F(SceneRootTest, FindsTheActivePanelAndKeepsItWhileItLives) {
    EXPECT_FALSE(SceneRoot::CanvasRoot()) << "no such object yet";
    Ref<SceneObject> first = MakeCanvas("Panel");
    EXPECT_EQ(SceneRoot::CanvasRoot(), first->transform()) << "an empty answer is not cached";

    Ref<SceneObject> second = MakeCanvas("Panel");
    // With the first object renamed, a fresh search by name could only give the second, so getting
    // the first shows the cache at work.
    first->set_name("Renamed");
    EXPECT_EQ(SceneRoot::CanvasRoot(), first->transform()) << "the cache holds while the object lives";

    Object::Destroy(first);
    // Destroy takes effect at the end of the frame.
    frames.Step();
    EXPECT_EQ(SceneRoot::CanvasRoot(), second->transform()) << "a destroyed root is looked up again";
}

TEST_F(SceneRootTest, InactiveOrNonCanvasObjectsAreNoRoot) {
    Ref<SceneObject> hidden = MakeCanvas("Panel");
    hidden->SetActive(false);
    EXPECT_FALSE(SceneRoot::CanvasRoot()) << "only active objects are found by name";

    Ref<SceneObject> plain = SceneObject::Create("Panel");
    EXPECT_FALSE(SceneRoot::CanvasRoot()) << "an object without a RectTransform is no canvas root";

    hidden->SetActive(true);
    EXPECT_EQ(SceneRoot::CanvasRoot(), hidden->transform());
}

} // namespace
