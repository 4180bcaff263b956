/*
 * Checks the components that report physics contacts, triggers and casts in terms of the relay
 * found on the other object. Bodies move without gravity at known speeds, so the time and place of
 * each contact can be worked out by hand, and listeners write enter and exit entries to the log.
 * The cast tests place walls around a circle and read the resulting records. The lookup map and
 * the cast caches are static, which is why the fixture resets them before and after every test.
 */
#include "kiln/engine/physics2d/Physics2DTestSupport.h"

#include "ui/collisionable/LayerCollisionable.h"
#include "ui/collisionable/LayerTriggerable.h"

#include "kiln/engine/Kiln.h"
#include "kiln/engine/render/LayerMask.h"

#include <gtest/gtest.h>

namespace RelayTests {
namespace {

using namespace KilnEngine;
using UC::Collisionable::CastInfo;
using UC::Collisionable::LayerCollisionable;
using UC::Collisionable::LayerTriggerable;

class CollisionRelayTest : public KilnTests::Physics2DTest {
protected:
    CollisionRelayTest() { Reset(); }
    ~CollisionRelayTest() override { Reset(); }
    // Clears both static stores, so a transform remembered by one test cannot answer a lookup in
    // the next.
    static void Reset() {
        LayerCollisionable::Map().Clear();
        LayerTriggerable::ResetForTests();
    }

    // Without gravity a ball keeps a straight path until it hits something. The radius of 0.5
    // enters into the contact times.
    Ref<Rigidbody2D> Ball(const std::string& name, Vector2 at, Vector2 velocity) {
        Ref<Rigidbody2D> body = Body(Circle(name, at, 0.5f), velocity);
        body->set_gravityScale(0.0f);
        return body;
    }
    // Entries carry the label of the relay that reports and the name of the other one, so
    // "a.enter(b)" and "b.enter(a)" stay distinct.
    Ref<LayerCollisionable> Relay(const Ref<Component>& on, const std::string& label) {
        Ref<LayerCollisionable> relay = on->gameObject()->AddComponent<LayerCollisionable>();
        relay->OnCollisionEnter()->AddListener(LayerCollisionable::CollisionableEvent::Listener(
            [this, label](Ref<LayerCollisionable> other) { log.Add(label + ".enter(" + other->name() + ")"); }));
        relay->OnCollisionExit()->AddListener(LayerCollisionable::CollisionableEvent::Listener(
            [this, label](Ref<LayerCollisionable> other) { log.Add(label + ".exit(" + other->name() + ")"); }));
        return relay;
    }
    Ref<LayerTriggerable> Trigger(const Ref<Component>& on) { return on->gameObject()->AddComponent<LayerTriggerable>(); }
};

TEST_F(CollisionRelayTest, TwoRelaysSeeEachOtherOnceAndTheFirstContactPoint) {
    Ref<Rigidbody2D> a = Ball("a", {-2, 0}, {5, 0});
    Ref<Rigidbody2D> b = Ball("b", {2, 0}, {-5, 0});
    Ref<LayerCollisionable> ra = Relay(a, "a");
    Relay(b, "b");
    // The gap between the surfaces is 3 and closes at 10 per second, so the balls touch after 0.3
    // s at x 0.
    frames.StepSeconds(0.5);
    EXPECT_EQ(log.Count("a.enter(b)"), 1u);
    EXPECT_EQ(log.Count("b.enter(a)"), 1u);
    EXPECT_NEAR(ra->ContactPoint2DX, 0.0f, 0.1f);
    EXPECT_NEAR(ra->ContactPoint2DY, 0.0f, 0.1f);
}

TEST_F(CollisionRelayTest, AnObjectWithoutRelayRaisesNothingButMovesTheContactPoint) {
    Ref<Rigidbody2D> a = Ball("a", {0, 0}, {5, 0});
    Ref<LayerCollisionable> ra = Relay(a, "a");
    // A start value far from the wall proves that the contact point was written. The wall's near
    // face is at 3 - 0.5 = 2.5.
    ra->ContactPoint2DX = -100.0f;
    Box("wall", {3, 0}, {1, 10});
    frames.StepSeconds(1.0);
    // With no relay on the wall there is nobody to name in an event, so none is raised even though
    // the contact point moves.
    EXPECT_EQ(log.Joined(), "");
    EXPECT_NEAR(ra->ContactPoint2DX, 2.5f, 0.1f);
}

TEST_F(CollisionRelayTest, ARelayAddedAfterItsTransformWasSeenIsReported) {
    Ref<Rigidbody2D> a = Ball("a", {0, 0}, {5, 0});
    Relay(a, "a");
    Ref<BoxCollider2D> wall = Box("wall", {3, 0}, {1, 10});
    Ref<LayerCollisionable> probe;
    // This failed lookup leaves a "none" entry for the wall's transform. Adding the relay
    // afterwards must replace it, or the collision below would go unreported.
    ASSERT_FALSE(LayerCollisionable::TryGetTarget(wall->transform(), probe)) << "remembered as none";
    Relay(wall, "wall");
    frames.StepSeconds(1.0);
    EXPECT_EQ(log.Count("a.enter(wall)"), 1u);
    EXPECT_EQ(log.Count("wall.enter(a)"), 1u);
}

TEST_F(CollisionRelayTest, SpawnAndDestroyCyclesKeepTheMapBounded) {
    for (int i = 0; i < 1000; ++i) {
        Ref<BoxCollider2D> box = Box("temp", {0, 0}, {1, 1});
        Ref<LayerCollisionable> found;
        // The lookup happens before a relay is added, and only every second box gets one, so the
        // map meets both plain misses and misses later replaced by a relay.
        LayerCollisionable::TryGetTarget(box->transform(), found);
        if (i % 2 == 0) box->gameObject()->AddComponent<LayerCollisionable>();
        Object::DestroyImmediate(box->gameObject());
    }
    // Each of the 1000 transforms is destroyed in its own round, so without sweeping the map would
    // keep growing with dead entries.
    EXPECT_LE(LayerCollisionable::Map().size(), 2 * UC::Collisionable::RelayMap<LayerCollisionable>::kFirstSweep);
}

TEST_F(CollisionRelayTest, SingleHitCastSharesOneRecordThatEachCallOverwrites) {
    Ref<CircleCollider2D> self = Circle("self", {0, 0}, 0.5f);
    Ref<LayerTriggerable> relay = Trigger(self);
    Trigger(Box("right", {5, 0}, {1, 10}));
    Trigger(Box("top", {0, 5}, {10, 1}));
    std::shared_ptr<CastInfo> first;
    ASSERT_TRUE(relay->TryCast(1, 0, first));
    EXPECT_EQ(first->Target->name(), "right");
    EXPECT_NEAR(first->NormalX, -1.0f, 1e-4f);
    EXPECT_NEAR(first->ReflectX, -1.0f, 1e-4f);
    EXPECT_NEAR(first->ReflectY, 0.0f, 1e-4f);
    std::shared_ptr<CastInfo> second;
    ASSERT_TRUE(relay->TryCast(0, 1, second));
    // Both pointers lead to the same record, so the first result now describes the second cast.
    // Callers must copy what they need before casting again.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->Target->name(), "top");
    // Starts as a real record to show that a cast without a hit sets the output to null instead of
    // leaving it alone.
    std::shared_ptr<CastInfo> none = std::make_shared<CastInfo>();
    EXPECT_FALSE(relay->TryCast(-1, 0, none));
    EXPECT_EQ(none, nullptr);
}

TEST_F(CollisionRelayTest, ReflectionsOfTheCastDirection) {
    struct Case {
        Vector2 dir, wallAt, wallSize, reflect;
    };
    // The reflection is d - 2(d·n)n. For d (1,-1) on a floor with normal (0,1), d·n is -1 and the
    // result is (1,1), so the direction is not normalised. That cast moves 4 down and 4 across
    // before touching, well within the 40-wide floor.
    for (const Case& c : {Case{{1, 0}, {5, 0}, {1, 10}, {-1, 0}}, Case{{1, -1}, {0, -5}, {40, 1}, {1, 1}}}) {
        // The fixture's reset ran only once, before the loop, so each case has to clear the static
        // state again for itself.
        Reset();
        Kiln::ResetForTests();
        Ref<LayerTriggerable> relay = Trigger(Circle("self", {0, 0}, 0.5f));
        Trigger(Box("wall", c.wallAt, c.wallSize));
        std::shared_ptr<CastInfo> info;
        ASSERT_TRUE(relay->TryCast(c.dir.x, c.dir.y, info));
        EXPECT_NEAR(info->ReflectX, c.reflect.x, 1e-4f);
        EXPECT_NEAR(info->ReflectY, c.reflect.y, 1e-4f);
        // The static cache holds the same reflection as the record.
        EXPECT_NEAR(LayerTriggerable::CacheReflect().x, c.reflect.x, 1e-4f);
    }
}

TEST_F(CollisionRelayTest, ManyHitCastStopsAtTheFirstHitWithoutRelay) {
    Ref<LayerTriggerable> relay = Trigger(Circle("self", {0, 0}, 0.5f));
    Trigger(Box("near", {3, 0}, {0.5f, 1}));
    Box("bare", {5, 0}, {0.5f, 1});
    Trigger(Box("far", {7, 0}, {0.5f, 1}));
    // Starts at -1, a value no cast would report, to show that the call writes the count.
    int count = -1;
    std::shared_ptr<LayerTriggerable::CastInfos> infos;
    ASSERT_TRUE(relay->TryCast(1, 0, count, infos));
    EXPECT_EQ(count, 1);
    // The vector has ten slots whatever the number of hits; only those below count hold results.
    // Here the bare box ends the list, so far is left out although it has a relay.
    ASSERT_EQ(infos->size(), 10u);
    EXPECT_EQ((*infos)[0]->Target->name(), "near");

    // Placed 20 units higher, out of line with the first row. Its nearest hit has no relay, so the
    // cast fails even though behind has one.
    Ref<LayerTriggerable> lone = Trigger(Circle("lone", {0, 20}, 0.5f));
    Box("bare2", {3, 20}, {0.5f, 1});
    Trigger(Box("behind", {6, 20}, {0.5f, 1}));
    EXPECT_FALSE(lone->TryCast(1, 0, count, infos)) << "hit 0 has no relay";
    EXPECT_EQ(count, 0);
}

TEST_F(CollisionRelayTest, CastAllNeedsACircleColliderAndTheBattleLayers) {
    LayerMask::SetLayerName(8, "BattleSceneWall");
    Ref<LayerTriggerable> boxRelay = Trigger(Box("boxy", {0, 0}, {1, 1}));
    int count = -1;
    std::shared_ptr<LayerTriggerable::CastInfos> infos;
    // A box collider does not qualify. The failed call still sets its outputs, count to 0 and the
    // list to null.
    EXPECT_FALSE(boxRelay->TryCastAll(0, 0, 1, 0, count, infos));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(infos, nullptr);

    Ref<LayerTriggerable> ball = Trigger(Circle("ball", {0, 30}, 0.5f));
    Ref<BoxCollider2D> wall = Box("wall", {10, 30}, {1, 10});
    wall->gameObject()->set_layer(8);
    Trigger(wall);
    // Nearer than the wall and fitted with a relay, but left on its default layer, so it neither
    // counts nor blocks.
    Trigger(Box("offLayer", {5, 30}, {1, 10}));
    ASSERT_TRUE(ball->TryCastAll(0, 30, 1, 0, count, infos));
    EXPECT_EQ(count, 1);
    EXPECT_EQ((*infos)[0]->Target->name(), "wall");
    // The start point passed to the call stays in the static cache.
    EXPECT_EQ(LayerTriggerable::CachePoint(), Vector2(0, 30));
}

TEST_F(CollisionRelayTest, CircleCastReportsTheFirstHitAndNeedsItsRelay) {
    Box("bare", {5, 0}, {1, 10});
    std::shared_ptr<CastInfo> info;
    // The box is hit, but without a relay it has no target to report, so the call fails and the
    // output is null.
    EXPECT_FALSE(LayerTriggerable::TryCircleCast(0, 0, 1, 0, 0.5f, Physics2D::DefaultRaycastLayers, info));
    EXPECT_EQ(info, nullptr);
    Trigger(Box("target", {0, 5}, {10, 1}));
    ASSERT_TRUE(LayerTriggerable::TryCircleCast(0, 0, 0, 1, 0.5f, Physics2D::DefaultRaycastLayers, info));
    // The static cast hands out the same shared record, so a later cast may overwrite it.
    EXPECT_EQ(info, LayerTriggerable::SharedCastInfo());
    EXPECT_EQ(info->Target->name(), "target");
    // The wall is 1 thick and centred at y 5, so its lower face is at 4.5.
    EXPECT_NEAR(info->PointY, 4.5f, 1e-3f);
}

TEST_F(CollisionRelayTest, TriggerRelaysReportEachOther) {
    Ref<Rigidbody2D> mover = Ball("mover", {0, 0}, {5, 0});
    Ref<LayerTriggerable> relay = Trigger(mover);
    Ref<BoxCollider2D> zone = Box("zone", {3, 0}, {1, 10});
    // As a trigger the zone does not stop the ball, which passes through and leaves again.
    zone->set_isTrigger(true);
    Trigger(zone);
    relay->OnTriggerEnter()->AddListener(LayerTriggerable::TriggerableEvent::Listener(
        [this](Ref<LayerTriggerable> other) { log.Add("enter(" + other->name() + ")"); }));
    relay->OnTriggerExit()->AddListener(LayerTriggerable::TriggerableEvent::Listener(
        [this](Ref<LayerTriggerable> other) { log.Add("exit(" + other->name() + ")"); }));
    // The zone spans x 2.5 to 3.5. The ball touches it at 0.4 s, when its centre is at 2, and is
    // clear at 0.8 s, with its centre at 4.
    frames.StepSeconds(2.0);
    EXPECT_EQ(log.Joined(), "enter(zone) exit(zone)");
}

} // namespace
} // namespace RelayTests
