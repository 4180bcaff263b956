/*
 * Covers scene objects as containers of components: creation, lookup by type, through children and
 * parents, by name path or tag, and what happens during destruction. Small classes at the top
 * supply the cases, such as an interface unrelated to Component or a class whose bases force a
 * pointer adjustment. Several tests share BuildTree, whose markers carry their object's name, so a
 * lookup's result and order read as a list of labels. The b branch is inactive, which separates
 * lookups that see inactive objects from those that don't.
 */
#include "EngineTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/SceneManager.h"

#include <gmock/gmock.h>

using namespace KilnTests;
using ::testing::ElementsAre;

namespace SceneObjectTests {

// Has no tie to the component classes, so finding it on an object takes a cast from the
// component's real class.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual int Health() const = 0;
};

class Marker : public MonoBehaviour {
public:
    // Needed wherever no label is passed: AddComponent<Marker>() and creation through
    // TypeOf<Marker>().
    Marker() = default;
    explicit Marker(std::string label) : label(std::move(label)) {}
    std::string label;
};

class Enemy : public MonoBehaviour, public IDamageable {
public:
    int Health() const override { return 7; }
};

// The interface sits after other bases, so casting to it moves the pointer.
class Padding {
public:
    virtual ~Padding() = default;
    double pad[3] = {1, 2, 3};
};
class FarEnemy : public Padding, public MonoBehaviour, public IDamageable {
public:
    int Health() const override { return 9; }
};

// Asks for an interface while it is being torn down.
class Inquisitive : public MonoBehaviour, public IDamageable {
public:
    int Health() const override { return 1; }
    void OnDestroy() override { sawSelf = GetComponent<IDamageable>() != nullptr; }
    // Static so that the answer can be read after the component is gone; the test has to set it to
    // false first.
    static inline bool sawSelf = false;
};

// Stands in for the UI's RectTransform.
class WideTransform : public Transform {
public:
    float width = 0.0f;
};

// Turns a result list into names whose order can be compared. The markers must be alive, as going
// through a dead Ref throws.
std::vector<std::string> Labels(const std::vector<Ref<Marker>>& markers) {
    std::vector<std::string> labels;
    for (const auto& marker : markers) labels.push_back(marker->label);
    return labels;
}

class SceneObjectTest : public EngineTest {
protected:
    // r
    // +- a (a1, a2)
    // +- b [inactive] (b1)
    void BuildTree() {
        r = Make("r");
        a = Make("a", r);
        a1 = Make("a1", a);
        a2 = Make("a2", a);
        b = Make("b", r);
        b1 = Make("b1", b);
        for (auto* node : {&r, &a, &a1, &a2, &b, &b1}) (*node)->AddComponent<Marker>((*node)->name());
        // Turning b off also makes b1 inactive in the hierarchy, though b1 is never switched off
        // itself.
        b->SetActive(false);
    }
    Ref<SceneObject> r, a, a1, a2, b, b1;
};

TEST_F(SceneObjectTest, CreateMakesAnActiveRootWithATransform) {
    Ref<SceneObject> object = SceneObject::Create("hero");
    EXPECT_EQ(object->name(), "hero");
    EXPECT_TRUE(object->activeSelf());
    EXPECT_TRUE(object->activeInHierarchy());
    EXPECT_EQ(object->tag(), "Untagged");
    EXPECT_EQ(object->layer(), 0);
    ASSERT_TRUE(object->transform());
    EXPECT_TRUE(object->transform()->parent() == nullptr);
    EXPECT_EQ(object->scene(), SceneManager::GetActiveScene());
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1u);
    EXPECT_EQ(object->GetComponentCount(), 1u);
}

TEST_F(SceneObjectTest, LayerAndTagValidation) {
    Ref<SceneObject> object = Make("o");
    object->set_layer(31);
    EXPECT_EQ(object->layer(), 31);
    // 31 is the highest layer; a rejected value throws and leaves the old one in place.
    EXPECT_THROW(object->set_layer(32), System::ArgumentOutOfRangeException);
    EXPECT_THROW(object->set_layer(-1), System::ArgumentOutOfRangeException);
    EXPECT_EQ(object->layer(), 31);
    object->set_tag("Player");
    EXPECT_TRUE(object->CompareTag("Player"));
    EXPECT_TRUE(object->transform()->CompareTag("Player"));
    object->set_tag("");
    EXPECT_EQ(object->tag(), "Untagged");
}

TEST_F(SceneObjectTest, ComponentsAreFoundByTypeBaseAndInterface) {
    Ref<SceneObject> object = Make("o");
    Ref<Enemy> enemy = object->AddComponent<Enemy>();
    Ref<IDamageable> damageable = object->GetComponent<IDamageable>();
    ASSERT_TRUE(damageable);
    EXPECT_EQ(damageable->Health(), 7);
    EXPECT_TRUE(damageable == enemy);
    EXPECT_TRUE(object->GetComponent<MonoBehaviour>() == enemy);
    EXPECT_TRUE(object->GetComponent<Behaviour>() == enemy);
    // The Transform comes first among an object's components, so the widest query returns it and
    // not the enemy.
    EXPECT_TRUE(object->GetComponent<Component>() == object->transform());
    EXPECT_TRUE(object->GetComponent<Marker>() == nullptr);
    EXPECT_TRUE(enemy->GetComponent<Transform>() == object->transform());
    EXPECT_TRUE(enemy->gameObject() == object);
}

// Lookups remember per class what a cast gave; repeated and mixed lookups,
// pointer-moving casts and casts of objects in teardown must all still be right.
TEST_F(SceneObjectTest, RememberedCastsStayRightForEveryClassAndPointer) {
    // Later rounds meet classes already seen, but with new instances, so what was remembered must
    // hold for the class and not for one object.
    for (int round = 0; round < 3; ++round) {
        Ref<SceneObject> object = Make("o");
        Ref<Marker> marker = object->AddComponent<Marker>("m");
        // Asked before FarEnemy is added: the miss for Marker must not hide the hit that follows.
        EXPECT_FALSE(object->GetComponent<IDamageable>());
        Ref<FarEnemy> far = object->AddComponent<FarEnemy>();
        Ref<IDamageable> found = object->GetComponent<IDamageable>();
        ASSERT_TRUE(found);
        // The interface lies at an offset within FarEnemy, so the lookup must give the same
        // adjusted address as dynamic_cast.
        EXPECT_EQ(found.Get(), dynamic_cast<IDamageable*>(far.Get()));
        EXPECT_EQ(found->Health(), 9);
        EXPECT_TRUE(object->GetComponent<MonoBehaviour>() == marker);
        EXPECT_EQ(object->GetComponents<IDamageable>().size(), 1u);
        Object::DestroyImmediate(object);
    }
    Inquisitive::sawSelf = false;
    Ref<SceneObject> leaving = Make("leaving");
    leaving->AddComponent<Inquisitive>();
    // Asked first while the object is intact; OnDestroy then repeats the question during teardown.
    EXPECT_TRUE(leaving->GetComponent<IDamageable>());
    Object::DestroyImmediate(leaving);
    EXPECT_TRUE(Inquisitive::sawSelf);
}

TEST_F(SceneObjectTest, OutParameterLookupsReuseTheVector) {
    BuildTree();
    std::vector<Ref<Marker>> out;
    out.reserve(16);
    // An unchanged buffer address shows that no reallocation took place; the 6 results fit in the
    // 16 reserved.
    const auto* storage = out.data();
    r->GetComponentsInChildren<Marker>(true, out);
    EXPECT_EQ(out.size(), 6u);
    r->GetComponents<Marker>(out);
    // Results replace the old contents: 1, not 7.
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(out.data(), storage);
}

TEST_F(SceneObjectTest, ChildrenLookupsArePreOrderAndSkipInactiveUnlessAsked) {
    BuildTree();
    EXPECT_THAT(Labels(r->GetComponentsInChildren<Marker>()), ElementsAre("r", "a", "a1", "a2"));
    EXPECT_THAT(Labels(r->GetComponentsInChildren<Marker>(true)), ElementsAre("r", "a", "a1", "a2", "b", "b1"));
    EXPECT_EQ(r->GetComponentInChildren<Marker>()->label, "r");
    // Starting at an inactive object does not exempt it, so b's own marker is skipped.
    EXPECT_TRUE(b->GetComponentInChildren<Marker>() == nullptr);
    EXPECT_EQ(b->GetComponentInChildren<Marker>(true)->label, "b");
    EXPECT_EQ(a->transform()->GetComponentInChildren<Marker>()->label, "a");
}

TEST_F(SceneObjectTest, ParentLookupsStartWithSelf) {
    BuildTree();
    EXPECT_EQ(a2->GetComponentInParent<Marker>()->label, "a2");
    Object::DestroyImmediate(a2->GetComponent<Marker>());
    // With its own marker gone, a2 falls through to its parent.
    EXPECT_EQ(a2->GetComponentInParent<Marker>()->label, "a");
    EXPECT_EQ(b1->GetComponentInParent<Marker>()->label, "r") << "inactive b1 and b are passed over";
    EXPECT_EQ(b1->GetComponentInParent<Marker>(true)->label, "b1");
    std::vector<Ref<Marker>> chain;
    b1->GetComponentsInParent<Marker>(true, chain);
    // The order runs upward from the object itself to the root.
    EXPECT_THAT(Labels(chain), ElementsAre("b1", "b", "r"));
}

TEST_F(SceneObjectTest, TypeObjectFormsAddAndFind) {
    Ref<SceneObject> object = Make("o");
    const ComponentType& markerType = TypeOf<Marker>();
    Ref<Component> added = object->AddComponent(markerType);
    ASSERT_TRUE(added);
    EXPECT_TRUE(added.Cast<Marker>());
    EXPECT_TRUE(object->GetComponent(markerType) == added);
    EXPECT_TRUE(object->GetComponent(TypeOf<IDamageable>()) == nullptr);
    std::vector<Ref<Component>> all;
    object->GetComponents(TypeOf<Component>(), all);
    EXPECT_EQ(all.size(), 2u);

    // IDamageable is abstract, so there is nothing to construct; the add returns null and logs,
    // and does not throw.
    EXPECT_FALSE(TypeOf<IDamageable>().CanCreate());
    EXPECT_TRUE(object->AddComponent(TypeOf<IDamageable>()) == nullptr);
    EXPECT_EQ(capture.Count(LogType::Error, "no factory"), 1u);
}

TEST_F(SceneObjectTest, TransformCanNeitherBeAddedTwiceNorDestroyedAlone) {
    Ref<SceneObject> object = Make("o");
    EXPECT_TRUE(object->AddComponent<Transform>() == nullptr);
    EXPECT_EQ(capture.Count(LogType::Error, "already has"), 1u);
    Object::Destroy(object->transform());
    Object::DestroyImmediate(object->transform());
    frames.Step();
    // One error from the deferred call and one from the immediate call; the Transform outlives
    // both.
    EXPECT_EQ(capture.Count(LogType::Error, "Destroying the Transform"), 2u);
    EXPECT_TRUE(object->transform());
}

TEST_F(SceneObjectTest, TransformSubclassReplacesThePlainTransform) {
    Ref<SceneObject> parent = Make("parent");
    Ref<SceneObject> object = Make("o", parent);
    Ref<SceneObject> child = Make("child", object);
    object->transform()->set_localPosition({1, 2, 3});
    // Taken before the swap to show that a handle to the replaced Transform goes dead and does not
    // follow the new one.
    Ref<Transform> plain = object->transform();

    Ref<WideTransform> wide = object->AddComponent<WideTransform>();
    ASSERT_TRUE(wide);
    EXPECT_TRUE(plain == nullptr);
    EXPECT_TRUE(object->transform() == wide);
    EXPECT_TRUE(object->GetComponent<WideTransform>() == wide);
    EXPECT_EQ(object->GetComponentCount(), 1u);
    EXPECT_EQ(wide->localPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(wide->parent() == parent->transform());
    EXPECT_TRUE(child->transform()->parent() == wide);
    // The child still hangs below the moved object, so its world position is the parent's (1, 2,
    // 3) plus its own zero offset.
    EXPECT_EQ(child->transform()->position(), Vector3(1, 2, 3));

    EXPECT_TRUE(object->AddComponent<WideTransform>() == nullptr);
}

TEST_F(SceneObjectTest, FindSeesOnlyActiveObjectsButTransformFindSeesAll) {
    BuildTree();
    EXPECT_TRUE(SceneObject::Find("a1") == a1);
    EXPECT_TRUE(SceneObject::Find("b1") == nullptr);
    // A path without a leading slash may start below the root; with one, its first name has to be
    // a root, which is why /r/a is found and /a is not.
    EXPECT_TRUE(SceneObject::Find("a/a2") == a2);
    EXPECT_TRUE(SceneObject::Find("r/a/a2") == a2);
    EXPECT_TRUE(SceneObject::Find("/r/a") == a);
    EXPECT_TRUE(SceneObject::Find("/a") == nullptr);
    EXPECT_TRUE(SceneObject::Find("r/b/b1") == nullptr);
    EXPECT_TRUE(SceneObject::Find("nobody") == nullptr);
    EXPECT_TRUE(r->transform()->Find("b/b1") == b1->transform());
    EXPECT_TRUE(r->transform()->Find("b") == b->transform());
    // Transform::Find goes down one child per path part, so a grandchild's bare name finds
    // nothing.
    EXPECT_TRUE(r->transform()->Find("a1") == nullptr);
}

TEST_F(SceneObjectTest, FindWithTagTakesTheFirstActive) {
    BuildTree();
    b1->set_tag("Loot");
    EXPECT_TRUE(SceneObject::FindWithTag("Loot") == nullptr);
    a2->set_tag("Loot");
    a1->set_tag("Loot");
    // a2 was tagged first, yet a1 comes back: hierarchy order decides, not the order of tagging.
    EXPECT_TRUE(SceneObject::FindWithTag("Loot") == a1);
    EXPECT_EQ(SceneObject::FindSceneObjectsWithTag("Loot").size(), 2u);
}

TEST_F(SceneObjectTest, FindObjectOfTypeHonoursActivityAndEnabled) {
    BuildTree();
    std::vector<Ref<Marker>> found;
    Object::FindObjectsOfType<Marker>(found);
    EXPECT_THAT(Labels(found), ElementsAre("r", "a", "a1", "a2"));
    // Disabling one component hides it from the default search but leaves the markers on a's
    // children visible; passing true lists it again.
    a->GetComponent<Marker>()->set_enabled(false);
    EXPECT_THAT(Labels(Object::FindObjectsOfType<Marker>()), ElementsAre("r", "a1", "a2"));
    EXPECT_THAT(Labels(Object::FindObjectsOfType<Marker>(true)), ElementsAre("r", "a", "a1", "a2", "b", "b1"));
    EXPECT_EQ(Object::FindObjectOfType<Marker>()->label, "r");
    EXPECT_TRUE(Object::FindObjectOfType<Enemy>() == nullptr);
    EXPECT_TRUE(Object::FindObjectOfType<SceneObject>() == r);
}

TEST_F(SceneObjectTest, NothingCanBeAddedWhileTheObjectIsBeingDestroyed) {
    Ref<SceneObject> object = Make("o");
    Ref<Recorder> recorder = Record(object, "o");
    Ref<Marker> late;
    // Runs inside DestroyImmediate, while the object is being torn down, and tries three things:
    // adding a component, activating the object and parenting a new child to it.
    recorder->onDestroy = [&](Recorder& me) {
        late = me.gameObject()->AddComponent<Marker>();
        me.gameObject()->SetActive(true);
        Make("child")->transform()->SetParent(me.transform());
    };
    Object::DestroyImmediate(object);
    EXPECT_TRUE(late == nullptr);
    EXPECT_TRUE(object == nullptr);
    EXPECT_EQ(capture.Count(LogType::Error, "being destroyed"), 2u);
    // The child was never attached, so it did not die with the object.
    EXPECT_TRUE(SceneObject::Find("child"));
}

} // namespace SceneObjectTests
