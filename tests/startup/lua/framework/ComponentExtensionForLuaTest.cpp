// The C++-only camera-stack operations on a base camera's additional data,
// and SetLocalEulerAngles, which scripts do not see.

#include "kiln/engine/EngineTestSupport.h"

#include "startup/lua/framework/ComponentExtensionForLua.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/render/AdditionalCameraData.h"
#include "kiln/engine/render/Camera.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KilnEngine;
using LuaFramework::ComponentExtensionForLua;

namespace {

// Fixture with one base camera whose stack starts as A, B, C. Names() joins the one-letter camera
// names in stack order, so each test can check both membership and order with a single string
// comparison.
class CameraStackTest : public KilnTests::EngineTest {
protected:
    CameraStackTest() {
        base = Make("Base")->AddComponent<Camera>();
        // The data sits on the base camera's own object. The tests hand the operations only the
        // camera, then read the result through this reference.
        data = base->gameObject()->AddComponent<Rendering::AdditionalCameraData>();
        for (const char* name : {"A", "B", "C"}) overlays.push_back(Make(name)->AddComponent<Camera>());
        for (const Ref<Camera>& camera : overlays) data->cameraStack().push_back(camera);
    }
    std::string Names() const {
        std::string text;
        for (const Ref<Camera>& camera : data->cameraStack()) text += camera->name();
        return text;
    }
    Ref<Camera> base;
    Ref<Rendering::AdditionalCameraData> data;
    std::vector<Ref<Camera>> overlays;
};

TEST_F(CameraStackTest, AddMovesAnExistingCameraOrAppendsBeyondTheEnd) {
    // overlays[2] is C, so taking it from position 2 and placing it at 0 turns ABC into CAB.
    ComponentExtensionForLua::AddCameraToStack(*base, overlays[2], 0);
    EXPECT_EQ(Names(), "CAB") << "a camera already there moves to the index";
    // The stack has three entries, so 7 is past the end; C leaves the front and goes last instead
    // of throwing.
    ComponentExtensionForLua::AddCameraToStack(*base, overlays[2], 7);
    EXPECT_EQ(Names(), "ABC") << "an index beyond the end appends";
    Ref<Camera> fresh = Make("D")->AddComponent<Camera>();
    // D is not in the stack yet, so it is inserted before B and the stack grows to four.
    ComponentExtensionForLua::AddCameraToStack(*base, fresh, 1);
    EXPECT_EQ(Names(), "ADBC");
    // D is already in the stack here. The unchanged names afterwards show that a rejected index
    // must not leave it removed.
    EXPECT_THROW(ComponentExtensionForLua::AddCameraToStack(*base, fresh, -1), System::ArgumentOutOfRangeException);
    EXPECT_EQ(Names(), "ADBC");
}

TEST_F(CameraStackTest, RemoveTakesTheFirstOccurrenceAndRemoveAllEmpties) {
    // A second A makes the stack ABCA. Removing the first one gives BCA, while removing the last
    // would give ABC, so the result tells the two apart.
    data->cameraStack().push_back(overlays[0]);
    ComponentExtensionForLua::RemoveCameraFromStack(*base, overlays[0]);
    EXPECT_EQ(Names(), "BCA");
    ComponentExtensionForLua::RemoveCameraFromStack(*base, Make("X")->AddComponent<Camera>());
    EXPECT_EQ(Names(), "BCA") << "an absent camera changes nothing";
    ComponentExtensionForLua::RemoveAllCamerasInStack(*base);
    EXPECT_TRUE(data->cameraStack().empty());
}

TEST_F(CameraStackTest, ACameraWithoutAdditionalDataIsLeftAlone) {
    Ref<Camera> plain = Make("Plain")->AddComponent<Camera>();
    EXPECT_NO_THROW(ComponentExtensionForLua::AddCameraToStack(*plain, overlays[0], 0));
    EXPECT_NO_THROW(ComponentExtensionForLua::RemoveCameraFromStack(*plain, overlays[0]));
    EXPECT_NO_THROW(ComponentExtensionForLua::RemoveAllCamerasInStack(*plain));
    // The other camera's stack must not be touched by calls made on the plain one.
    EXPECT_EQ(Names(), "ABC");
}

class LocalEulerAnglesTest : public KilnTests::EngineTest {};

TEST_F(LocalEulerAnglesTest, SetsAllThreeAnglesAndTheZFormKeepsTheOthers) {
    Ref<Transform> t = SceneObject::Create("Node")->transform();
    // Three different values, so that swapped axes would fail the checks.
    ComponentExtensionForLua::SetLocalEulerAngles(*t, 10, 20, 30);
    const Vector3 angles = t->localEulerAngles();
    EXPECT_NEAR(angles.x, 10, 1e-3f);
    EXPECT_NEAR(angles.y, 20, 1e-3f);
    EXPECT_NEAR(angles.z, 30, 1e-3f);
    ComponentExtensionForLua::SetLocalEulerAnglesZ(*t, 45);
    EXPECT_NEAR(t->localEulerAngles().x, 10, 1e-3f) << "x and y kept";
    EXPECT_NEAR(t->localEulerAngles().z, 45, 1e-3f);
}

} // namespace
