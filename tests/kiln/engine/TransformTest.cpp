/*
 * Checks the transform hierarchy: parenting, sibling order, conversion between local and world
 * space, cached world values, activity changes and path lookup. Tests build small trees with the
 * fixture's Make, change one node and read the effect on others, since a world value depends on
 * all the ancestors. Poses use right angles and simple scales where exact results are expected,
 * and round trips where they would be hard to work out by hand.
 */
#include "EngineTestSupport.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/SceneManager.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace KilnTests;
using ::testing::ElementsAre;

namespace TransformTests {

// Tighter than Vector3's ==, since these poses are built exactly.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    // Axes are checked separately and without stopping, and both vectors are printed, because a
    // failure is reported at these lines and not at the caller's.
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual.ToString(5) << " vs " << expected.ToString(5);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual.ToString(5) << " vs " << expected.ToString(5);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << actual.ToString(5) << " vs " << expected.ToString(5);
}

std::vector<std::string> ChildNames(const Ref<Transform>& parent) {
    std::vector<std::string> names;
    // Iterating a transform visits its direct children in sibling order, so the returned list can
    // be compared for order as well as content.
    for (Ref<Transform> child : *parent) names.push_back(child->name());
    return names;
}

class TransformTest : public EngineTest {};

TEST_F(TransformTest, ParentingBuildsOrderedChildren) {
    Ref<SceneObject> root = Make("root");
    Ref<SceneObject> a = Make("a", root);
    Ref<SceneObject> b = Make("b", root);
    Ref<SceneObject> c = Make("c", root);
    Ref<Transform> t = root->transform();
    EXPECT_EQ(t->childCount(), 3);
    EXPECT_THAT(ChildNames(t), ElementsAre("a", "b", "c"));
    EXPECT_TRUE(a->transform()->parent() == t);
    EXPECT_TRUE(c->transform()->root() == t);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
    EXPECT_THROW(t->GetChild(3), System::ArgumentOutOfRangeException);
    EXPECT_THROW(t->GetChild(-1), System::ArgumentOutOfRangeException);
    // Only the parentless object counts as a scene root; a, b and c left that list when they got a
    // parent.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1u);
}

TEST_F(TransformTest, SiblingOrderOperations) {
    Ref<SceneObject> root = Make("root");
    Ref<SceneObject> a = Make("a", root), b = Make("b", root), c = Make("c", root);
    Ref<Transform> t = root->transform();
    a->transform()->SetAsLastSibling();
    EXPECT_THAT(ChildNames(t), ElementsAre("b", "c", "a"));
    a->transform()->SetAsFirstSibling();
    EXPECT_THAT(ChildNames(t), ElementsAre("a", "b", "c"));
    // The index is the position after the move: with a taken out, b and c remain, and a goes in at
    // 1 between them.
    a->transform()->SetSiblingIndex(1);
    EXPECT_THAT(ChildNames(t), ElementsAre("b", "a", "c"));
    // Indices out of range are clamped, not refused: -5 means first and 99 means last. GetChild,
    // by contrast, throws on a bad index.
    c->transform()->SetSiblingIndex(-5);
    EXPECT_THAT(ChildNames(t), ElementsAre("c", "b", "a"));
    c->transform()->SetSiblingIndex(99);
    EXPECT_THAT(ChildNames(t), ElementsAre("b", "a", "c"));
}

TEST_F(TransformTest, SetParentRejectsCycles) {
    Ref<SceneObject> a = Make("a");
    Ref<SceneObject> b = Make("b", a);
    Ref<SceneObject> c = Make("c", b);
    // The chain is a, b, c from the top, so hanging a under c would close a loop and any walk up
    // to the root would never end. The check must come before any link is changed, as the lines
    // below confirm.
    EXPECT_THROW(a->transform()->SetParent(c->transform()), System::ArgumentException);
    EXPECT_THROW(a->transform()->SetParent(a->transform()), System::ArgumentException);
    EXPECT_TRUE(a->transform()->parent() == nullptr) << "nothing changed";
    EXPECT_TRUE(c->transform()->parent() == b->transform());
    EXPECT_TRUE(c->transform()->IsChildOf(a->transform()));
    // A transform counts as its own child here, so callers that need a strict descendant must
    // exclude equality themselves.
    EXPECT_TRUE(c->transform()->IsChildOf(c->transform()));
    EXPECT_FALSE(a->transform()->IsChildOf(c->transform()));
}

TEST_F(TransformTest, NullParentMakesARootOfTheSameScene) {
    Ref<SceneObject> a = Make("a");
    Ref<SceneObject> b = Make("b", a);
    b->transform()->SetParent(nullptr);
    EXPECT_TRUE(b->transform()->parent() == nullptr);
    // A parentless transform is indexed among the scene's roots: a is at 0 and b is appended at 1.
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 2u);
}

TEST_F(TransformTest, TransformPointRoundTripsThroughRotationAndScale) {
    Ref<SceneObject> parent = Make("parent");
    parent->transform()->set_position({3, -2, 5});
    // The parent's uneven scale combined with rotations on both levels makes this a hard case:
    // inverting in the wrong order, or treating the chain as one rotation and one scale, would
    // show up as an error.
    parent->transform()->set_localRotation(Quaternion::Euler(30, 45, 10));
    parent->transform()->set_localScale({2, 0.5f, 3});
    Ref<SceneObject> child = Make("child", parent);
    child->transform()->set_localPosition({1, 2, 3});
    child->transform()->set_localRotation(Quaternion::Euler(0, 90, 0));
    child->transform()->set_localScale({1.5f, 1.5f, 1.5f});
    Ref<Transform> t = child->transform();

    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {-4, 7.5f, 2}, {100, -3, 0.25f}};
    for (const Vector3& p : points) {
        ExpectNear(t->InverseTransformPoint(t->TransformPoint(p)), p, 1e-3f);
        ExpectNear(t->InverseTransformDirection(t->TransformDirection(p)), p, 1e-3f);
        ExpectNear(t->InverseTransformVector(t->TransformVector(p)), p, 1e-3f);
    }
    // A round trip would also pass if both directions were wrong in matching ways, so these two
    // lines tie TransformPoint to known positions: the local origin, and the child's local
    // position seen from the parent.
    ExpectNear(t->TransformPoint(Vector3::zero()), t->position());
    ExpectNear(t->position(), parent->transform()->TransformPoint({1, 2, 3}));
}

TEST_F(TransformTest, WorldValuesComposeKnownCases) {
    Ref<SceneObject> parent = Make("parent");
    parent->transform()->set_position({10, 0, 0});
    parent->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    parent->transform()->set_localScale({2, 2, 2});
    Ref<SceneObject> child = Make("child", parent);
    child->transform()->set_localPosition({0, 0, 1});
    // 90 degrees about y turns forward (+z) into right (+x); scale 2 doubles it.
    ExpectNear(child->transform()->position(), {12, 0, 0});
    // Only rotation affects forward, so it stays one unit long despite the scale of 2.
    ExpectNear(child->transform()->forward(), {1, 0, 0});
    ExpectNear(child->transform()->lossyScale(), {2, 2, 2});
    ExpectNear(child->transform()->eulerAngles(), {0, 90, 0});

    // Setting a world position solves for the local one: (10, 4, 0) less the parent's (10, 0, 0)
    // is (0, 4, 0), and dividing by scale 2 gives (0, 2, 0).
    child->transform()->set_position({10, 4, 0});
    ExpectNear(child->transform()->localPosition(), {0, 2, 0});
    parent->transform()->set_localPosition({0, 0, 0});
    // Moving the parent moves the cached child.
    ExpectNear(child->transform()->position(), {0, 4, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    Ref<SceneObject> parent = Make("parent");
    parent->transform()->set_position({5, 5, 5});
    parent->transform()->set_rotation(Quaternion::Euler(0, 0, 90));
    parent->transform()->set_localScale({2, 2, 2});
    Ref<SceneObject> a = Make("a");
    a->transform()->set_position({1, 2, 3});
    Ref<SceneObject> b = Make("b");
    b->transform()->set_position({1, 2, 3});

    // Keeping the world pose means rewriting the local values: the local scale has to become 0.5
    // to cancel the parent's 2, and the local position becomes (-1.5, 2, -1).
    a->transform()->SetParent(parent->transform(), true);
    ExpectNear(a->transform()->position(), {1, 2, 3});
    ExpectNear(a->transform()->lossyScale(), {1, 1, 1});
    ExpectNear(a->transform()->rotation().eulerAngles(), {0, 0, 0});

    // Here the local values stay and the object moves in the world: (1, 2, 3) doubles to (2, 4,
    // 6), turns to (-4, 2, 6) and shifts by 5 on each axis to (1, 7, 11).
    b->transform()->SetParent(parent->transform(), false);
    ExpectNear(b->transform()->localPosition(), {1, 2, 3});
    ExpectNear(b->transform()->position(), parent->transform()->TransformPoint({1, 2, 3}));
}

TEST_F(TransformTest, TranslateAndRotateInSelfAndWorldSpace) {
    Ref<Transform> t = Make("t")->transform();
    t->set_rotation(Quaternion::Euler(0, 90, 0));
    // Without a space argument the offset follows the object's own axes, so its forward step lands
    // on world +x. The World call below ignores the rotation.
    t->Translate({0, 0, 1});
    ExpectNear(t->position(), {1, 0, 0});
    t->Translate({0, 0, 1}, Space::World);
    ExpectNear(t->position(), {1, 0, 1});
    // The turn adds to the 90 degrees already there, giving 180, so forward points along -z. The
    // -180 that follows brings it back to zero.
    t->Rotate({0, 90, 0});
    ExpectNear(t->forward(), {0, 0, -1});
    t->Rotate(Vector3::up(), -180, Space::World);
    ExpectNear(t->forward(), {0, 0, 1});
    // From (1, 0, 1) the target lies straight ahead along +z.
    t->LookAt({1, 0, 5});
    ExpectNear(t->forward(), {0, 0, 1});
}

TEST_F(TransformTest, MatricesMatchThePointTransforms) {
    Ref<Transform> t = Make("t")->transform();
    t->set_position({1, 2, 3});
    t->set_rotation(Quaternion::Euler(10, 20, 30));
    t->set_localScale({1, 2, 3});
    const Vector3 p(0.5f, -1, 4);
    // The matrices and the point methods must agree, as callers may mix them. The same p is read
    // as a local point here and as a world point on the next line.
    ExpectNear(t->localToWorldMatrix().MultiplyPoint3x4(p), t->TransformPoint(p));
    ExpectNear(t->worldToLocalMatrix().MultiplyPoint3x4(p), t->InverseTransformPoint(p));
}

TEST_F(TransformTest, ReparentingReevaluatesActivityAndNotifiesTheMovedSubtree) {
    Ref<SceneObject> inactiveParent = Make("off");
    inactiveParent->SetActive(false);
    Ref<SceneObject> mover = Make("m");
    Ref<SceneObject> moverChild = Make("mc", mover);
    Record(mover, "m");
    Record(moverChild, "mc");
    // This object stays outside the moved subtree; an "x" entry in either log below would mean the
    // notice went too far.
    Record(Make("bystander"), "x");
    log.Clear();

    mover->transform()->SetParent(inactiveParent->transform());
    // Parent comes before child. No parent-changed message is expected, because both objects are
    // already inactive when it would be sent.
    EXPECT_EQ(log.Joined(), "m.OnDisable mc.OnDisable");
    EXPECT_FALSE(moverChild->activeInHierarchy());

    log.Clear();
    mover->transform()->SetParent(nullptr);
    // Going back, the whole subtree is enabled first and only then told of its new parent, so both
    // objects are active and do get the message.
    EXPECT_EQ(log.Joined(), "m.OnEnable mc.OnEnable m.OnTransformParentChanged mc.OnTransformParentChanged");
}

TEST_F(TransformTest, FindFollowsRelativePathsIncludingInactive) {
    Ref<SceneObject> root = Make("root");
    Ref<SceneObject> ui = Make("ui", root);
    Ref<SceneObject> button = Make("button", ui);
    ui->SetActive(false);
    // Each path segment is matched among the direct children of the node reached so far, and an
    // inactive "ui" is still walked through.
    EXPECT_TRUE(root->transform()->Find("ui/button") == button->transform());
    EXPECT_TRUE(root->transform()->Find("button") == nullptr) << "direct children only";
    EXPECT_TRUE(root->transform()->Find("ui/missing") == nullptr);
    // An empty path has no segments to follow, so the search ends where it started.
    EXPECT_TRUE(root->transform()->Find("") == root->transform());
}

TEST_F(TransformTest, DetachChildrenKeepsWorldPositions) {
    Ref<SceneObject> root = Make("root");
    root->transform()->set_position({0, 10, 0});
    Ref<SceneObject> a = Make("a", root);
    Ref<SceneObject> b = Make("b", root);
    a->transform()->set_localPosition({1, 0, 0});
    root->transform()->DetachChildren();
    EXPECT_EQ(root->transform()->childCount(), 0);
    // World position before and after is (0, 10, 0) + (1, 0, 0); now that a is a root, its local
    // position has to hold the 10 too.
    ExpectNear(a->transform()->position(), {1, 10, 0});
    EXPECT_TRUE(b->transform()->parent() == nullptr);
}

TEST_F(TransformTest, DeepHierarchyCachesWorldValues) {
    constexpr int kDepth = 200;
    Ref<SceneObject> node = Make("n0");
    Ref<SceneObject> root = node;
    for (int i = 1; i < kDepth; ++i) {
        node = Make("n" + std::to_string(i), node);
        node->transform()->set_localPosition({1, 0, 0});
    }
    // n0 is at the origin and each of the other 199 nodes adds 1 in x, hence 199. This read also
    // fills any cached values before the root moves.
    ExpectNear(node->transform()->position(), {kDepth - 1.0f, 0, 0}, 1e-2f);
    root->transform()->set_position({0, 1, 0});
    // Moving the root must invalidate the cache through all 199 levels below; a stale one would
    // still give y = 0. The wider tolerance allows for rounding that builds up along the chain.
    ExpectNear(node->transform()->position(), {kDepth - 1.0f, 1, 0}, 1e-2f);
}

TEST_F(TransformTest, AZeroScaledAxisInvertsToZeroAndKeepsTheOthers) {
    struct Case {
        Vector3 scale;
        Vector3 expected;  // the local point of world (12, 9, 5)
    };
    const Case cases[] = {
        {Vector3(2, 3, 0), Vector3(5, 2, 0)},   // z flattened (a picture scaled to 0 in z)
        {Vector3(0, 3, 4), Vector3(0, 2, 1)},
        {Vector3(0, 0, 4), Vector3(0, 0, 1)},
        {Vector3(0, 0, 0), Vector3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        Ref<SceneObject> go = Make("Flat");
        go->transform()->set_position(Vector3(2, 3, 1));
        go->transform()->set_localScale(c.scale);
        // The offset from the object is (12, 9, 5) - (2, 3, 1) = (10, 6, 4). Dividing by scale (2,
        // 3, 0) gives 5 and 2, and the flat axis must give 0 where plain division would give
        // infinity.
        const Vector3 local = go->transform()->InverseTransformPoint(Vector3(12, 9, 5));
        EXPECT_NEAR(local.x, c.expected.x, 1e-5f) << c.scale.ToString();
        EXPECT_NEAR(local.y, c.expected.y, 1e-5f) << c.scale.ToString();
        EXPECT_NEAR(local.z, c.expected.z, 1e-5f) << c.scale.ToString();
    }
}

} // namespace TransformTests
