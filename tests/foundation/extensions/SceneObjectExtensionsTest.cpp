/*
 * Checks the lookups that climb from an object or component towards the top of the scene tree: the
 * outermost canvas, that canvas's camera, and a component on an ancestor. The tests build small
 * parent chains with Make, put canvases or Marker components on chosen levels, and compare each
 * result with the reference they kept. The object form and the component form run on the same
 * trees, because they agree on canvases and cameras but can differ in where a parent search
 * starts. An empty Ref means that nothing was found.
 */
#include "foundation/extensions/ComponentExtensions.h"
#include "foundation/extensions/SceneObjectExtensions.h"

#include "kiln/engine/Component.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

namespace {

// The defaults give an overlay canvas with no camera, enough for tests that care only where the
// canvas sits.
Ref<Canvas> AddCanvas(const Ref<SceneObject>& object, RenderMode mode = RenderMode::ScreenSpaceOverlay,
                      const Ref<Camera>& camera = nullptr) {
    Ref<Canvas> canvas = object->AddComponent<Canvas>();
    canvas->set_renderMode(mode);
    canvas->set_worldCamera(camera);
    return canvas;
}

// Added by these tests alone, so a search for it can find only what a test has placed.
class Marker : public Component {
public:
    static constexpr const char* TypeName = "Tests.Marker";
};

class SceneObjectExtensionsTest : public ::testing::Test {
protected:
    Ref<SceneObject> Make(const std::string& name, const Ref<SceneObject>& parent = nullptr) {
        Ref<SceneObject> object = SceneObject::Create(name);
        if (parent) object->transform()->SetParent(parent->transform(), false);
        return object;
    }

    LogCapture capture;
    FrameDriver frames;
};

TEST_F(SceneObjectExtensionsTest, RootCanvasIsTheOutermostOne) {
    Ref<SceneObject> root = Make("root");
    Ref<SceneObject> outer = Make("outer", root);
    Ref<SceneObject> inner = Make("inner", outer);
    Ref<SceneObject> leaf = Make("leaf", inner);
    Ref<Canvas> outerCanvas = AddCanvas(outer);
    AddCanvas(inner);

    EXPECT_EQ(SceneObjectExtensions::GetRootCanvas(leaf), outerCanvas);
    EXPECT_EQ(SceneObjectExtensions::GetRootCanvas(inner), outerCanvas);
    EXPECT_EQ(SceneObjectExtensions::GetRootCanvas(outer), outerCanvas);
    // root sits above both canvases, and the lookup climbs without looking down into children.
    EXPECT_FALSE(SceneObjectExtensions::GetRootCanvas(root));
    Ref<Marker> onLeaf = leaf->AddComponent<Marker>();
    EXPECT_EQ(ComponentExtensions::GetRootCanvas(onLeaf), outerCanvas);
}

TEST_F(SceneObjectExtensionsTest, ObjectWithoutCanvasAboveHasNone) {
    Ref<SceneObject> lone = Make("lone", Make("parent"));
    EXPECT_FALSE(SceneObjectExtensions::GetRootCanvas(lone));
    EXPECT_FALSE(SceneObjectExtensions::GetCamera(lone));
    // A null object or component is a valid question with an empty answer, not an error.
    EXPECT_FALSE(SceneObjectExtensions::GetRootCanvas(nullptr));
    EXPECT_FALSE(ComponentExtensions::GetCamera(nullptr));
}

TEST_F(SceneObjectExtensionsTest, CameraComesFromTheRootCanvasUnlessItIsAnOverlay) {
    Ref<Camera> camera = Make("camera")->AddComponent<Camera>();
    struct Case {
        RenderMode mode;
        bool withCamera;
        bool expectCamera;
    };
    // An overlay canvas yields no camera even when one is assigned; the other two modes pass on
    // what is assigned, so the last case, with none, yields none.
    const Case cases[] = {{RenderMode::ScreenSpaceOverlay, true, false},
                          {RenderMode::ScreenSpaceCamera, true, true},
                          {RenderMode::WorldSpace, true, true},
                          {RenderMode::ScreenSpaceCamera, false, false}};
    for (const Case& c : cases) {
        Ref<SceneObject> canvasGo = Make("canvas");
        AddCanvas(canvasGo, c.mode, c.withCamera ? camera : Ref<Camera>());
        Ref<SceneObject> child = Make("child", canvasGo);
        // An inner canvas's camera does not count: only the root's.
        AddCanvas(child, RenderMode::WorldSpace, camera);
        Ref<Camera> found = SceneObjectExtensions::GetCamera(child);
        EXPECT_EQ(static_cast<bool>(found), c.expectCamera) << static_cast<int>(c.mode) << " " << c.withCamera;
        if (c.expectCamera) {
            EXPECT_EQ(found, camera);
        }
        EXPECT_EQ(ComponentExtensions::GetCamera(child->transform()), found);
    }
}

TEST_F(SceneObjectExtensionsTest, ComponentInParentSearches) {
    Ref<SceneObject> top = Make("top");
    Ref<SceneObject> middle = Make("middle", top);
    Ref<SceneObject> self = Make("self", middle);
    Ref<Marker> onTop = top->AddComponent<Marker>();
    Ref<Marker> onMiddle = middle->AddComponent<Marker>();
    Ref<Marker> onSelf = self->AddComponent<Marker>();
    const ComponentType& marker = TypeOf<Marker>();

    // Active-only: the object itself first.
    EXPECT_EQ(SceneObjectExtensions::GetComponentInParent(self, marker, false), Ref<Component>(onSelf));
    // With inactive ones: ancestors only, from the parent up.
    EXPECT_EQ(SceneObjectExtensions::GetComponentInParent(self, marker, true), Ref<Component>(onMiddle));

    // Switching the middle off takes self out of the hierarchy's active part too.
    middle->SetActive(false);
    // self and middle are both inactive now, so the active-only search passes their markers and
    // reaches top. With inactive ones included, the object form starts at the parent and finds
    // middle, while the component form starts at its own object and finds onSelf.
    EXPECT_EQ(SceneObjectExtensions::GetComponentInParent<Marker>(self, false), onTop);
    EXPECT_EQ(SceneObjectExtensions::GetComponentInParent<Marker>(self, true), onMiddle);
    EXPECT_EQ(ComponentExtensions::GetComponentInParent<Marker>(onSelf, true), onSelf);
    EXPECT_EQ(ComponentExtensions::GetComponentInParent<Marker>(onSelf, false), onTop);

    middle->SetActive(true);
    // With its marker gone, middle is stepped over and the climb goes on to top. top has no
    // parent, so its own marker is not reported in the last check.
    Object::DestroyImmediate(onMiddle);
    EXPECT_EQ(SceneObjectExtensions::GetComponentInParent<Marker>(self, true), onTop);
    EXPECT_FALSE(SceneObjectExtensions::GetComponentInParent<Marker>(top, true));
}

} // namespace
