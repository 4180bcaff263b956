/*
 * Steps the simulation and checks which collision and trigger callbacks arrive, in what order and
 * with what data, along with the motion that results. Recorders attached with Listen write entries
 * such as "right.CollisionEnter(ball)", receiver first, into the fixture's log, which the tests
 * compare with exact strings. Because the log adds up over frames, tests clear it between phases.
 * A test that needs a second fresh world resets the engine and builds its scene again.
 */
#include "Physics2DTestSupport.h"

#include "kiln/engine/Kiln.h"

#include <algorithm>
#include <cstring>

namespace KilnTests {
namespace {

using StepTest = Physics2DTest;

// The log with each run of stays written once: a stay already seen since
// the last enter or exit is dropped.
std::string Collapsed(const HookLog& log) {
    // Stays repeat on every step of a contact, so their number depends on timing. "a.Stay b.Stay
    // a.Stay b.Stay" becomes "a.Stay b.Stay", which leaves the order of events to compare.
    std::string out;
    std::vector<std::string> stays;
    for (const auto& entry : log.entries) {
        if (entry.find("Stay") == std::string::npos) {
            // Any enter or exit starts a new run, so a later contact's stays are written again.
            stays.clear();
        } else if (std::find(stays.begin(), stays.end(), entry) != stays.end()) {
            continue;
        } else {
            stays.push_back(entry);
        }
        if (!out.empty()) out += ' ';
        out += entry;
    }
    return out;
}

struct BallScene {
    Ref<Rigidbody2D> ball;
    Ref<ContactRecorder> ballLog;
};

BallScene BuildBallBetweenWalls(Physics2DTest& t, HookLog& log) {
    (void)log;
    Physics2D::set_gravity({0, 0});
    // The walls' inner faces are at -4.5 and 4.5. With radius 0.5 the ball's centre travels
    // between -4 and 4: 8 units at speed 5 is 1.6 s.
    auto left = t.Box("left", {-5, 0}, {1, 10});
    auto right = t.Box("right", {5, 0}, {1, 10});
    auto ball = t.Circle("ball", {0, 0}, 0.5f);
    auto bouncy = Object::Create<PhysicsMaterial2D>("bouncy");
    // Full bounce and no friction let the ball keep its speed of 5 and gain no sideways motion.
    bouncy->set_bounciness(1.0f);
    bouncy->set_friction(0.0f);
    ball->set_sharedMaterial(bouncy);
    BallScene scene{t.Body(ball, {5, 0}), t.Listen(ball, "ball")};
    t.Listen(left, "left");
    t.Listen(right, "right");
    return scene;
}

TEST_F(StepTest, BallBouncesBetweenWallsWithRestitutionOne) {
    BallScene scene = BuildBallBetweenWalls(*this, log);
    std::vector<float> speedsAtEnter;
    // Samples the velocity inside the callback, which shows that the bounce is already solved when
    // enter is delivered: the first hit, on the right wall, reads -5.
    scene.ballLog->onEnter = [&](ContactRecorder&) { speedsAtEnter.push_back(scene.ball->velocity().x); };
    // Hits fall at about 0.8, 2.4 and 4.0 s. Stopping at 4.3 leaves time for the third exit and
    // ends well before a fourth hit at 5.6.
    frames.StepSeconds(4.3); // 0.8 s to the right wall, then 1.6 s per crossing
    EXPECT_EQ(Collapsed(log), "right.CollisionEnter(ball) ball.CollisionEnter(right) right.CollisionExit(ball) "
                              "ball.CollisionExit(right) left.CollisionEnter(ball) ball.CollisionEnter(left) "
                              "left.CollisionExit(ball) ball.CollisionExit(left) right.CollisionEnter(ball) "
                              "ball.CollisionEnter(right) right.CollisionExit(ball) ball.CollisionExit(right)");
    ASSERT_EQ(speedsAtEnter.size(), 3u);
    EXPECT_FLOAT_EQ(speedsAtEnter[0], -5.0f);
    EXPECT_FLOAT_EQ(speedsAtEnter[1], 5.0f);
    EXPECT_FLOAT_EQ(speedsAtEnter[2], -5.0f);
    EXPECT_EQ(scene.ball->velocity().y, 0.0f);

    const Collision2D& hit = scene.ballLog->last; // against the right wall, seen by the ball
    EXPECT_EQ(hit.collider->name(), "right");
    EXPECT_EQ(hit.otherCollider->name(), "ball");
    ASSERT_EQ(hit.contactCount(), 1);
    // The normal points from the other collider towards the receiver, here left, away from the
    // right wall.
    EXPECT_NEAR(hit.GetContact(0).normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(hit.GetContact(0).point.x, 4.5f, 0.1f);
    EXPECT_FLOAT_EQ(hit.relativeVelocity.x, -5.0f);
    EXPECT_GT(hit.GetContact(0).normalImpulse, 0.0f);
    EXPECT_EQ(hit.gameObject()->name(), "right");
    // With one contact, index 1 is the first one out of range.
    EXPECT_THROW(hit.GetContact(1), System::ArgumentOutOfRangeException);
}

TEST_F(StepTest, TwoRunsAreBitIdentical) {
    auto run = [&] {
        // Both runs must start from the same empty world; bodies left from the first would change
        // the second.
        Kiln::ResetForTests();
        BallScene scene = BuildBallBetweenWalls(*this, log);
        // Something falling and sliding as well, so friction and gravity count.
        Physics2D::set_gravity({0, -9.81f});
        auto crate = Box("crate", {1, 3}, {1, 1}, 30.0f);
        auto crateBody = Body(crate, {1.5f, 0});
        Box("floor", {0, -4}, {20, 1});
        std::vector<float> trace;
        for (int i = 0; i < 120; ++i) {
            frames.Step();
            // Four floats for each of two bodies over 120 frames make 960 values per run.
            for (const auto& body : {scene.ball, crateBody}) {
                trace.push_back(body->position().x);
                trace.push_back(body->position().y);
                trace.push_back(body->velocity().x);
                trace.push_back(body->velocity().y);
            }
        }
        return trace;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    // Sizes must match first, or memcmp could read past the end of the shorter trace.
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes, which is stricter than ==: even 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST_F(StepTest, RestingContactStaysAndDisablingOrDestroyingEndsIt) {
    auto floor = Box("floor", {0, -0.5f}, {10, 1});
    auto ball = Circle("ball", {0, 1}, 0.5f);
    auto body = Body(ball);
    Listen(floor, "floor");
    Listen(ball, "ball");
    frames.StepSeconds(1.0);
    EXPECT_EQ(Collapsed(log), "floor.CollisionEnter(ball) ball.CollisionEnter(floor) floor.CollisionStay(ball) "
                              "ball.CollisionStay(floor)");
    // The floor's top is at y = 0, so a resting ball of radius 0.5 has its centre at 0.5. The
    // tolerances allow for small settling motion.
    EXPECT_NEAR(body->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 0.5f);

    log.Clear();
    // Disabling the collider ends the contact on the next frame, and both sides still hear of it
    // by name.
    ball->set_enabled(false);
    frames.Step();
    EXPECT_EQ(log.Joined(), "floor.CollisionExit(ball) ball.CollisionExit(floor)");

    log.Clear();
    // The ball had no support for a frame, so its speed and height are reset to put it exactly on
    // the floor again.
    body->set_velocity({});
    body->set_position({0, 0.5f});
    ball->set_enabled(true);
    frames.Step();
    // Enter and stay both arrive within this one frame, so repeated stays have to be collapsed.
    EXPECT_EQ(Collapsed(log), "floor.CollisionEnter(ball) ball.CollisionEnter(floor) floor.CollisionStay(ball) "
                              "ball.CollisionStay(floor)");

    Object::Destroy(floor->gameObject()); // at the end of the frame
    // The floor still exists during this frame, so its last entries are thrown away; the exit
    // comes in the frames after.
    frames.Step();
    log.Clear();
    frames.Step(3);
    EXPECT_EQ(log.Joined(), "ball.CollisionExit(null)") << "the floor's side is gone";
    EXPECT_LT(body->position().y, 0.2f) << "nothing holds the ball any more";
}

TEST_F(StepTest, KinematicBodyPassesThroughATriggerAndNotAStaticWall) {
    auto zone = Box("zone", {3, 0}, {1, 4});
    zone->set_isTrigger(true);
    auto wall = Box("wall", {6, 0}, {1, 4});
    auto mover = Circle("mover", {0, 0}, 0.5f);
    auto body = Body(mover, {4, 0});
    // The velocity was given before the change of type and has to survive it.
    body->set_bodyType(RigidbodyType2D::Kinematic);
    Listen(zone, "zone");
    Listen(wall, "wall");
    Listen(mover, "mover");
    // At speed 4 the mover touches the zone at x = 2, leaves it at x = 4, and ends near x = 8,
    // beyond the wall, which it clears at x = 7.
    frames.StepSeconds(2.0);
    // The wall has a recorder too, so the absence of its name shows that no collision was
    // reported.
    EXPECT_EQ(Collapsed(log), "zone.TriggerEnter(mover) mover.TriggerEnter(zone) zone.TriggerStay(mover) "
                              "mover.TriggerStay(zone) zone.TriggerExit(mover) mover.TriggerExit(zone)");
    EXPECT_GT(body->position().x, 7.0f) << "kinematic bodies go through static colliders";
}

TEST_F(StepTest, CallbacksGoToTheBodyObjectAndTheLayerMatrixHolds) {
    auto floor = Box("floor", {0, -0.5f}, {10, 1});
    auto root = Place("root", {0, 2});
    auto body = root->AddComponent<Rigidbody2D>();
    // The root has a body but no collider. The child's circle takes part in its contacts, so both
    // objects are told: the collider's first, then the body's.
    auto foot = Make("foot", root)->AddComponent<CircleCollider2D>();
    foot->transform()->set_localPosition(Vector3(0, -1, 0));
    Listen(body, "root");
    Listen(foot, "foot");
    frames.Step(5);
    EXPECT_EQ(log.entries.at(0), "foot.CollisionEnter(floor)");
    EXPECT_EQ(log.entries.at(1), "root.CollisionEnter(floor)");

    Kiln::ResetForTests();
    // The log belongs to the fixture and not to the engine, so it is cleared separately.
    log.Clear();
    Physics2D::IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped, since an ignored pair holds in both orders.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(9, 8));
    auto ground = Box("ground", {0, -0.5f}, {10, 1});
    ground->gameObject()->set_layer(8);
    auto ghost = Circle("ghost", {0, 1}, 0.5f);
    ghost->gameObject()->set_layer(9);
    auto ghostBody = Body(ghost);
    Listen(ghost, "ghost");
    frames.StepSeconds(1.0);
    EXPECT_TRUE(log.entries.empty()) << log.Joined();
    // The ground spans y from -1 to 0, so a centre below -1 means the ghost fell through it.
    EXPECT_LT(ghostBody->position().y, -1.0f);
    EXPECT_THROW(Physics2D::IgnoreLayerCollision(32, 0), System::ArgumentOutOfRangeException);
}

TEST_F(StepTest, CallbackDestroyingCollidersNeverBreaksTheWalk) {
    Physics2D::set_gravity({0, 0});
    auto zone = Box("zone", {0, 0}, {4, 4});
    zone->set_isTrigger(true);
    std::vector<Ref<SceneObject>> balls;
    for (int i = 0; i < 3; ++i) {
        // The centres are at x = -1, 0 and 1, all inside the zone, so three pairs begin in the
        // same step.
        auto ball = Circle("ball" + std::to_string(i), {float(i) - 1.0f, 0}, 0.5f);
        Body(ball);
        Listen(ball, ball->name());
        balls.push_back(ball->gameObject());
    }
    auto recorder = Listen(zone, "zone");
    recorder->onEnter = [&](ContactRecorder&) {
        // Takes effect at once, while callbacks of the same step are still waiting. Those that
        // involve a destroyed ball must be dropped, including ball0's own side of the reported
        // pair.
        for (auto& ball : balls) Object::DestroyImmediate(ball);
    };
    // Advances by exactly one fixed step, which keeps the enter and the exit apart in the log.
    frames.StepBy(Time::fixedDeltaTime());
    EXPECT_EQ(log.Joined(), "zone.TriggerEnter(ball0)");
    log.Clear();
    frames.StepBy(Time::fixedDeltaTime());
    EXPECT_EQ(log.Joined(), "zone.TriggerExit(null)") << "the reported pair ends; the others never began";
    log.Clear();
    frames.Step(3);
    EXPECT_TRUE(log.entries.empty()) << log.Joined();
}

TEST_F(StepTest, SimulateRunsOneStepWhenAutoSimulationIsOff) {
    Physics2D::set_autoSimulation(false);
    auto ball = Circle("ball", {0, 0}, 0.5f);
    auto body = Body(ball, {1, 0});
    Physics2D::set_gravity({0, 0});
    frames.Step(5);
    // Frames alone must not move the body, so the position is exactly the starting one.
    EXPECT_EQ(body->position().x, 0.0f);
    EXPECT_TRUE(Physics2D::Simulate(0.5f));
    // One step of 0.5 s at speed 1 moves it 0.5.
    EXPECT_FLOAT_EQ(body->position().x, 0.5f);
    // A negative or NaN step is refused by returning false, not by throwing.
    EXPECT_FALSE(Physics2D::Simulate(-1.0f));
    EXPECT_FALSE(Physics2D::Simulate(std::numeric_limits<float>::quiet_NaN()));
}

} // namespace
} // namespace KilnTests
