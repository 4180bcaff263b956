/*
 * Checks how Ref handles behave as the engine objects behind them live and die. Tests create
 * objects with the fixture's Make, copy or convert handles to them, destroy the object and then
 * question the handles left over. Destroy takes effect when the frame is stepped, DestroyImmediate
 * at once. A dead handle reads as null but keeps its instance id, and hashing rests on that id.
 */
#include "EngineTestSupport.h"

#include "kiln/base/Exceptions.h"

#include <gmock/gmock.h>

#include <unordered_map>
#include <unordered_set>

using namespace KilnTests;
using ::testing::HasSubstr;

namespace RefTests {

class Health : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.Health";
    int points = 10;
};

class RefTest : public EngineTest {};

TEST_F(RefTest, EveryHandleToADestroyedObjectReadsAsNull) {
    Ref<SceneObject> object = Make("hero");
    Ref<Health> health = object->AddComponent<Health>();
    Ref<SceneObject> copy = object;
    Ref<Object> base = object;
    Ref<Transform> transform = object->transform();

    Object::Destroy(object);
    EXPECT_TRUE(copy.IsAlive()) << "deferred: usable until the end of the frame";
    frames.Step();

    // Converting to Ref<Object> lets one loop cover plain copies, a base handle and the two
    // components, which were not destroyed directly but died with their object.
    for (const Ref<Object>& dead : {Ref<Object>(object), Ref<Object>(copy), base, Ref<Object>(health),
                                    Ref<Object>(transform)}) {
        EXPECT_TRUE(dead == nullptr);
        EXPECT_FALSE(dead);
        EXPECT_FALSE(dead.IsAlive());
        EXPECT_EQ(dead.TryGet(), nullptr);
    }
}

TEST_F(RefTest, DeadAccessThrowsWithTheObjectsNameAndType) {
    Ref<Health> health = Make("hero")->AddComponent<Health>();
    // Just the component goes; the hero object stays alive, and the message must still name both
    // the component type and its object.
    Object::DestroyImmediate(health);
    try {
        (void)health->points;
        FAIL() << "expected NullReferenceException";
    } catch (const System::NullReferenceException& e) {
        EXPECT_THAT(e.Message(), HasSubstr("Tests.Health"));
        EXPECT_THAT(e.Message(), HasSubstr("'hero'"));
    }
    // A handle that never pointed anywhere throws the same exception from both Get and operator*.
    Ref<Health> empty;
    EXPECT_THROW(empty.Get(), System::NullReferenceException);
    EXPECT_THROW(*empty, System::NullReferenceException);
}

TEST_F(RefTest, EqualityFollowsEngineNullRules) {
    Ref<SceneObject> a = Make("a");
    Ref<SceneObject> b = Make("b");
    Ref<SceneObject> a2 = a;
    Ref<Object> aBase = a;
    EXPECT_TRUE(a == a2);
    EXPECT_TRUE(a == aBase);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == nullptr);

    Object::DestroyImmediate(a);
    Object::DestroyImmediate(b);
    EXPECT_TRUE(a == b) << "dead handles are all null";
    EXPECT_TRUE(a == Ref<SceneObject>());
    EXPECT_NE(a.GetInstanceID(), b.GetInstanceID()) << "but keep their ids";
}

TEST_F(RefTest, HashMapsKeyedByRefSurviveTheirKeysDying) {
    Ref<SceneObject> a = Make("a");
    Ref<SceneObject> b = Make("b");
    std::unordered_map<Ref<SceneObject>, int> scores{{a, 1}, {b, 2}};
    Object::DestroyImmediate(a);
    Object::DestroyImmediate(b);
    EXPECT_EQ(scores.size(), 2u);
    // The dead keys now equal each other under ==, yet 1 and 2 must still come back from their own
    // entries; the hash is taken from the instance id, which death leaves unchanged.
    EXPECT_EQ(scores.at(a), 1);
    EXPECT_EQ(scores.at(b), 2);
    EXPECT_EQ(std::hash<Ref<SceneObject>>{}(a), std::hash<int64_t>{}(a.GetInstanceID()));
}

TEST_F(RefTest, CastsAndConversions) {
    Ref<SceneObject> object = Make("o");
    Ref<Health> health = object->AddComponent<Health>();
    Ref<Component> component = health;
    EXPECT_TRUE(component.Cast<Health>() == health);
    EXPECT_TRUE(component.Cast<Transform>() == nullptr);
    EXPECT_TRUE(Ref<Object>(object).Cast<SceneObject>() == object);
    Object::DestroyImmediate(health);
    EXPECT_TRUE(component.Cast<Health>() == nullptr);
    // Casting a dead handle yields an empty one with id 0, unlike a dead handle itself, which
    // keeps its old id.
    EXPECT_EQ(component.Cast<Health>().GetInstanceID(), 0);
}

TEST_F(RefTest, InstanceIdsAreUniqueAndNeverReused) {
    std::unordered_set<int64_t> seen;
    for (int i = 0; i < 20; ++i) {
        Ref<SceneObject> object = Make("o");
        // insert reports false for a repeat, so the 20 rounds need 40 distinct ids. The object is
        // destroyed before the next is made, which would expose an id being handed out again.
        EXPECT_TRUE(seen.insert(object->GetInstanceID()).second);
        EXPECT_TRUE(seen.insert(object->transform()->GetInstanceID()).second);
        Object::DestroyImmediate(object);
    }
}

TEST_F(RefTest, RefFromARawPointerSharesTheHandle) {
    Ref<Health> health = Make("o")->AddComponent<Health>();
    Ref<Health> fromRaw(health.Get());
    Ref<MonoBehaviour> fromBase(static_cast<MonoBehaviour*>(health.Get()));
    EXPECT_TRUE(fromRaw == health);
    EXPECT_TRUE(fromBase == health);
    EXPECT_TRUE(Ref<Health>(nullptr) == nullptr);
    Object::DestroyImmediate(health);
    EXPECT_TRUE(fromRaw == nullptr);
}

} // namespace RefTests
