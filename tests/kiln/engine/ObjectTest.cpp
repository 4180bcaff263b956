/*
 * Pins down how engine objects are destroyed, named and cloned. The tests build small hierarchies
 * with the fixture's Make and Record, advance time with frames.Step, then check Refs, hook entries
 * in the log or captured messages. Destroy only queues its work, so checks for a dead object come
 * after a step. The helper types feed the asset and clone tests: an asset that counts its frees, a
 * component with references to remap, and a component that can't be copied.
 */
#include "EngineTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneManager.h"

#include <gmock/gmock.h>

#include <memory>

using namespace KilnTests;

namespace ObjectTests {

class Config : public Object {
public:
    explicit Config(std::string title) : Object("config"), title(std::move(title)) {}
    // Counts real deletions, since a Ref that compares equal to null doesn't show by itself that
    // the C++ object was freed.
    ~Config() override { ++s_Freed; }
    std::string title;
    static inline int s_Freed = 0;
};

// Points at another object of its prefab; the copy must point at the copy.
class Follower : public MonoBehaviour {
public:
    Ref<Transform> target;
    // RemapReferences leaves this one alone, so a clone keeps the same reference as its original.
    Ref<Transform> outside;
    int speed = 0;

protected:
    void RemapReferences(const ObjectRemap& remap) override { target = remap(target); }
};

class NotCopyable : public MonoBehaviour {
public:
    // A unique_ptr member deletes the implicit copy constructor, and that is what makes
    // Instantiate refuse this component.
    std::unique_ptr<int> state = std::make_unique<int>(1);
};

class ObjectTest : public EngineTest {};

TEST_F(ObjectTest, DelayedDestroyWaitsForScaledTime) {
    Ref<SceneObject> object = Make("o");
    Object::Destroy(object, 0.25f);
    // Two frames leave 0.05 s of the 0.25 s delay. The five frames at scale 0 add nothing, and the
    // next one at full speed reaches 0.3 s, past the deadline.
    frames.Step(2); // 0.2 s
    EXPECT_TRUE(object);
    Time::set_timeScale(0.0f);
    frames.Step(5);
    EXPECT_TRUE(object) << "scaled time stands still";
    Time::set_timeScale(1.0f);
    frames.Step(1); // 0.3 s
    EXPECT_TRUE(object == nullptr);
}

TEST_F(ObjectTest, DestroyTwiceOrOnNullIsHarmless) {
    Ref<SceneObject> object = Make("o");
    Ref<Recorder> recorder = Record(object, "o");
    Object::Destroy(object);
    Object::Destroy(object);
    // The component already goes down with its queued object; asking for both must still give a
    // single OnDestroy.
    Object::Destroy(recorder);
    Object::Destroy(nullptr);
    frames.Step();
    EXPECT_EQ(log.Count("o.OnDestroy"), 1u);
    // The object is gone by now, so these calls receive a Ref to something already destroyed and
    // must log no error.
    Object::Destroy(object);
    Object::DestroyImmediate(object);
    frames.Step();
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}

TEST_F(ObjectTest, AssetsLiveInTheRegistryUntilDestroyed) {
    // The counter is static, so frees from earlier tests in the same process would otherwise add
    // to it.
    Config::s_Freed = 0;
    Ref<Config> config = Object::Create<Config>("rules");
    EXPECT_EQ(config->title, "rules");
    EXPECT_TRUE(Object::FindObjectOfType<Config>() == config);
    Object::Destroy(config);
    // Still alive: the queued destroy is carried out during the next frame.
    EXPECT_TRUE(config);
    frames.Step();
    EXPECT_TRUE(config == nullptr);
    EXPECT_EQ(Config::s_Freed, 1);
    // The Ref keeps its instance ID after the object's death, even though it compares equal to
    // null.
    EXPECT_EQ(config.GetInstanceID() > 0, true);
}

TEST_F(ObjectTest, ToStringNamesObjectAndType) {
    Ref<SceneObject> object = Make("hero");
    EXPECT_EQ(object->ToString(), "hero (KilnEngine.SceneObject)");
    EXPECT_EQ(object->transform()->ToString(), "hero (KilnEngine.Transform)");
    Ref<Recorder> recorder = Record(object, "r");
    EXPECT_EQ(recorder->ToString(), "hero (Tests.Recorder)");
    // A component has no name of its own; setting it renames the object it sits on.
    recorder->set_name("renamed");
    EXPECT_EQ(object->name(), "renamed");
}

TEST_F(ObjectTest, InstantiateCopiesTheWholeHierarchy) {
    Ref<SceneObject> prefab = Make("enemy");
    Ref<SceneObject> gun = Make("gun", prefab);
    Ref<SceneObject> scope = Make("scope", gun);
    scope->SetActive(false);
    prefab->set_tag("Enemy");
    prefab->set_layer(8);
    gun->transform()->set_localPosition({1, 0, 0});
    Ref<Follower> follower = prefab->AddComponent<Follower>();
    follower->target = gun->transform();
    follower->outside = Make("world")->transform();
    follower->speed = 5;
    // Recorded before log.Clear(), so the original's own wake-up entries are dropped and the log
    // checked below holds just those of the copy.
    Record(gun, "gun");
    log.Clear();

    Ref<SceneObject> copy = Object::Instantiate(prefab);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "enemy(Clone)");
    EXPECT_EQ(copy->tag(), "Enemy");
    EXPECT_EQ(copy->layer(), 8);
    EXPECT_NE(copy->GetInstanceID(), prefab->GetInstanceID());
    ASSERT_EQ(copy->transform()->childCount(), 1);
    Ref<Transform> gunCopy = copy->transform()->GetChild(0);
    EXPECT_EQ(gunCopy->name(), "gun");
    EXPECT_EQ(gunCopy->localPosition(), Vector3(1, 0, 0));
    ASSERT_EQ(gunCopy->childCount(), 1);
    EXPECT_FALSE(gunCopy->GetChild(0)->gameObject()->activeSelf());

    Ref<Follower> followerCopy = copy->GetComponent<Follower>();
    ASSERT_TRUE(followerCopy);
    EXPECT_FALSE(followerCopy == follower);
    EXPECT_EQ(followerCopy->speed, 5);
    EXPECT_TRUE(followerCopy->target == gunCopy) << "Refs into the prefab point at the copy";
    EXPECT_TRUE(followerCopy->outside == follower->outside) << "Refs outside stay";
    EXPECT_EQ(log.Joined(), "gun.Awake gun.OnEnable") << "the copy wakes up as a new object";
    EXPECT_EQ(copy->scene(), SceneManager::GetActiveScene());
}

TEST_F(ObjectTest, InstantiatingAComponentReturnsTheCopysComponent) {
    Ref<SceneObject> prefab = Make("p");
    // The component sits on the child, so cloning it must start at the child and leave "p" out.
    Make("child", prefab)->AddComponent<Follower>()->speed = 3;
    Ref<Follower> original = prefab->GetComponentInChildren<Follower>();
    Ref<Follower> copy = Object::Instantiate(original);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(copy->speed, 3);
    // The component's own object is copied (with its children), not its root.
    EXPECT_EQ(copy->gameObject()->name(), "child(Clone)");
    EXPECT_TRUE(copy->transform()->parent() == nullptr);
}

TEST_F(ObjectTest, InstantiateUnderAParentKeepsLocalOrWorldPose) {
    Ref<SceneObject> parent = Make("parent");
    parent->transform()->set_position({10, 0, 0});
    parent->transform()->set_localScale({2, 2, 2});
    Ref<SceneObject> prefab = Make("p");
    prefab->transform()->set_position({1, 2, 3});

    Ref<SceneObject> local = Object::Instantiate(prefab, parent->transform());
    // The prefab's pose is taken as local: 10 + 2*1 = 12 on x, then 2*2 = 4 and 2*3 = 6.
    EXPECT_EQ(local->transform()->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(local->transform()->position(), Vector3(12, 4, 6));

    // With true the world pose is kept instead, so the local scale has to become 0.5 to cancel the
    // parent's 2.
    Ref<SceneObject> world = Object::Instantiate(prefab, parent->transform(), true);
    EXPECT_EQ(world->transform()->position(), Vector3(1, 2, 3));
    EXPECT_EQ(world->transform()->lossyScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(world->transform()->parent() == parent->transform());
}

TEST_F(ObjectTest, InstantiateRefusesNonCopyableComponentsWithoutHalfACopy) {
    Ref<SceneObject> prefab = Make("p");
    Make("child", prefab)->AddComponent<NotCopyable>();
    // The bad component is on the child, so a clone that failed midway could leave a new root
    // behind; the count would show it.
    const size_t rootsBefore = SceneManager::GetActiveScene().rootCount();
    EXPECT_THROW(Object::Instantiate(prefab), System::NotSupportedException);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), rootsBefore);
    EXPECT_THROW(Object::Instantiate(Ref<SceneObject>()), System::ArgumentException);
}

} // namespace ObjectTests
