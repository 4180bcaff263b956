/*
 * Checks that ManagerBuilder keeps one manager component per type on a single shared host object,
 * and that it recovers when either is destroyed. The tests ask for the host through ManagerGo and
 * for components through Get or Build, destroy them through Destroy or directly with
 * Object::DestroyImmediate, and then ask again. The builder's state is static, so the base fixture
 * forgets it around each test, and the captured log shows the errors for input the builder turns
 * down.
 */
#include "ManagerTestSupport.h"

#include "foundation/manager/ManagerBuilder.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/SceneManager.h"
#include "kiln/engine/SceneObject.h"

#include <gtest/gtest.h>

using namespace KilnEngine;

namespace {

class FirstManager : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.FirstManager";
    // Shared by the whole test process, so the fixture's constructor puts it back to zero for each
    // test.
    static inline int s_Awakes = 0;
    void Awake() override { ++s_Awakes; }
};

class SecondManager : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.SecondManager";
};

// No parameterless constructor: the type object has no factory.
class NeedsArgument : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.NeedsArgument";
    explicit NeedsArgument(int) {}
};

class ManagerBuilderTest : public FoundationTests::ManagerTest {
protected:
    ManagerBuilderTest() { FirstManager::s_Awakes = 0; }
};

TEST_F(ManagerBuilderTest, HostObjectIsMadeOnceAndSurvivesSceneLoads) {
    Ref<SceneObject> go = ManagerBuilder::ManagerGo();
    ASSERT_TRUE(go);
    EXPECT_EQ(go->name(), "Manager");
    EXPECT_EQ(ManagerBuilder::ManagerGo(), go);
    EXPECT_EQ(go->scene().name(), "DontDestroyOnLoad");
}

TEST_F(ManagerBuilderTest, DestroyedHostObjectIsMadeAgain) {
    Ref<SceneObject> first = ManagerBuilder::ManagerGo();
    Object::DestroyImmediate(first);
    Ref<SceneObject> second = ManagerBuilder::ManagerGo();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
}

TEST_F(ManagerBuilderTest, GetMakesOneComponentPerTypeOnTheHost) {
    Ref<FirstManager> a = ManagerBuilder::Get<FirstManager>();
    ASSERT_TRUE(a);
    EXPECT_EQ(ManagerBuilder::Get<FirstManager>(), a);
    // The overload that takes a type object hands back a plain component reference, so the typed
    // one is converted before the two are compared.
    EXPECT_EQ(ManagerBuilder::Get(TypeOf<FirstManager>()), Ref<Component>(a));
    // Three lookups but one Awake: the later two found the stored component instead of adding
    // another.
    EXPECT_EQ(FirstManager::s_Awakes, 1);
    EXPECT_EQ(a->gameObject(), ManagerBuilder::ManagerGo());
    EXPECT_EQ(ManagerBuilder::Count(), 1u);
}

TEST_F(ManagerBuilderTest, BuildGetsEachTypeInOrderAndSkipsNulls) {
    // The null entry is logged and passed over without ending the build, so FirstManager still
    // follows SecondManager and lands at index 2.
    ManagerBuilder::Build({&TypeOf<SecondManager>(), nullptr, &TypeOf<FirstManager>()});
    Ref<SceneObject> go = ManagerBuilder::ManagerGo();
    // Component 0 is the Transform.
    ASSERT_EQ(go->GetComponentCount(), 3u);
    EXPECT_NE(dynamic_cast<SecondManager*>(go->RawComponent(1)), nullptr);
    EXPECT_NE(dynamic_cast<FirstManager*>(go->RawComponent(2)), nullptr);
    EXPECT_EQ(capture.Count(LogType::Error, "null manager type"), 1u);

    ManagerBuilder::Build({});
    EXPECT_EQ(go->GetComponentCount(), 3u);
}

TEST_F(ManagerBuilderTest, DestroyRemovesTheEntrySoGetMakesANewOne) {
    Ref<FirstManager> first = ManagerBuilder::Get<FirstManager>();
    ManagerBuilder::Destroy<FirstManager>();
    // Unlike DestroyImmediate above, this removal is given a frame to finish before the old
    // reference is expected to read as empty.
    frames.Step();
    EXPECT_FALSE(first);
    Ref<FirstManager> second = ManagerBuilder::Get<FirstManager>();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);

    // Nothing stored: nothing happens.
    ManagerBuilder::Destroy<SecondManager>();
    EXPECT_TRUE(second);
}

TEST_F(ManagerBuilderTest, GetNeverHandsOutADeadManager) {
    // Killed behind the builder's back, alone or with the whole host.
    Ref<FirstManager> first = ManagerBuilder::Get<FirstManager>();
    Object::DestroyImmediate(first);
    Ref<FirstManager> second = ManagerBuilder::Get<FirstManager>();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);

    Object::DestroyImmediate(ManagerBuilder::ManagerGo());
    EXPECT_FALSE(second);
    // The host took its component with it, and the dead entry is no longer counted, even before
    // the next Get.
    EXPECT_EQ(ManagerBuilder::Count(), 0u);
    Ref<FirstManager> third = ManagerBuilder::Get<FirstManager>();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->gameObject(), ManagerBuilder::ManagerGo());
}

TEST_F(ManagerBuilderTest, TypeWithoutFactoryGivesNullAndStoresNothing) {
    EXPECT_FALSE(ManagerBuilder::Get(TypeOf<NeedsArgument>()));
    EXPECT_EQ(ManagerBuilder::Count(), 0u);
    EXPECT_GE(capture.Count(LogType::Error), 1u);
}

} // namespace
