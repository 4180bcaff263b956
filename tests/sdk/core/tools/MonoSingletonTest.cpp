/*
 * Checks how one scene component becomes the shared instance. Instance() adopts a component
 * already in the scene, or else makes a host object that survives scene changes. A further
 * component is marked as a duplicate, and its object is switched off at once and destroyed by the
 * end of the frame. The instance is static, so it is reset around each test.
 */
#include "sdk/core/tools/MonoSingleton.h"

#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/Scene.h"
#include "kiln/engine/SceneObject.h"

#include <gtest/gtest.h>

namespace {

using KilnEngine::Ref;
using KilnEngine::SceneObject;
using Quillon::BrennSDK::Native::Server::Svimpl::Net::MonoSingleton;

class SingletonProbe : public MonoSingleton<SingletonProbe> {
public:
    static constexpr const char* TypeName = "Tests.SdkCore.SingletonProbe";
    void OnEnable() override { ++enables; }
    int enables = 0;
};

class MonoSingletonTest : public ::testing::Test {
protected:
    void SetUp() override { SingletonProbe::ResetForTests(); }
    void TearDown() override { SingletonProbe::ResetForTests(); }

    KilnEngine::FrameDriver m_Frames; // resets the engine around each test
};

TEST_F(MonoSingletonTest, FirstUseMakesAPersistentHostObject) {
    EXPECT_EQ(SingletonProbe::HostObjectName(), "MonoSingleton<SingletonProbe>");
    Ref<SingletonProbe> instance = SingletonProbe::Instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->gameObject()->name(), "MonoSingleton<SingletonProbe>");
    EXPECT_EQ(instance->gameObject()->scene().name(), "DontDestroyOnLoad");
    EXPECT_EQ(SingletonProbe::Instance(), instance);
    m_Frames.Step(2);
    EXPECT_EQ(SingletonProbe::Instance(), instance);
}

TEST_F(MonoSingletonTest, AComponentAlreadyInTheSceneIsAdopted) {
    Ref<SceneObject> placed = SceneObject::Create("Placed");
    Ref<SingletonProbe> existing = placed->AddComponent<SingletonProbe>();
    // Adding the component may already have made it the instance; after the reset, Instance() has
    // to find it in the scene.
    SingletonProbe::ResetForTests(); // as if the instance had not been taken yet

    EXPECT_EQ(SingletonProbe::Instance(), existing);
    EXPECT_FALSE(SceneObject::Find(SingletonProbe::HostObjectName())) << "no host object made";
}

TEST_F(MonoSingletonTest, ASecondComponentTakesItsObjectOutAtOnce) {
    Ref<SingletonProbe> first = SingletonProbe::Instance();
    Ref<SceneObject> other = SceneObject::Create("Other");
    Ref<SingletonProbe> second = other->AddComponent<SingletonProbe>();

    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsDuplicate());
    EXPECT_FALSE(other->activeSelf()) << "out of play at once";
    // The object was switched off before OnEnable could run, so a duplicate never does its
    // enabling work.
    EXPECT_EQ(second->enables, 0);
    EXPECT_EQ(SingletonProbe::Instance(), first);

    m_Frames.Step();
    EXPECT_FALSE(other) << "destroyed by the end of the frame";
    EXPECT_FALSE(second);
    EXPECT_TRUE(first);
    EXPECT_EQ(SingletonProbe::Instance(), first);
}

TEST_F(MonoSingletonTest, ADestroyedInstanceIsMadeAgain) {
    Ref<SingletonProbe> first = SingletonProbe::Instance();
    // Immediate destruction makes the reference read as empty on the next line, without stepping a
    // frame.
    KilnEngine::Object::DestroyImmediate(first->gameObject());
    ASSERT_FALSE(first);

    Ref<SingletonProbe> again = SingletonProbe::Instance();
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_FALSE(again->IsDuplicate());
}

} // namespace
