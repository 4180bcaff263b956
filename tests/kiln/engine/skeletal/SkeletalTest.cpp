/*
 * Steps skeletal animations by hand and compares the order of their callbacks with an expected
 * line of text. The fixture holds one data asset with two short animations, and Listen ties a
 * state's callbacks to the shared log. Two tests drive an AnimationState directly through Update;
 * the third lets the frame driver advance the components that contain one.
 */
#include "../EngineTestSupport.h"

#include "kiln/engine/skeletal/SkeletonAnimation.h"

namespace KilnTests {
namespace {

using namespace KilnEngine::Skeletal;

class SkeletalTest : public EngineTest {
protected:
    SkeletalTest() {
        data = Object::Create<SkeletonDataAsset>("hero");
        // Walk lasts 1 s with a foot event at 0.5 s, and attack lasts 0.6 s with a hit event at
        // 0.3 s. The expected logs below follow from these times.
        data->AddAnimation({"walk", 1.0f, {{0.5f, {"foot", 1, 0.0f, ""}}}});
        data->AddAnimation({"attack", 0.6f, {{0.3f, {"hit", 0, 2.5f, "sword"}}}});
    }
    // Writes every callback of the state into the log.
    void Listen(AnimationState& state) {
        // The callbacks capture the fixture, whose log they write to, so the state must not be
        // updated after the fixture is gone.
        state.Start += System::Action<TrackEntry&>([this](TrackEntry& e) { log.Add("Start:" + e.AnimationName()); });
        state.Complete += System::Action<TrackEntry&>([this](TrackEntry& e) { log.Add("Complete:" + e.AnimationName()); });
        state.End += System::Action<TrackEntry&>([this](TrackEntry& e) { log.Add("End:" + e.AnimationName()); });
        state.Event += System::Action<TrackEntry&, const EventData&>(
            [this](TrackEntry& e, const EventData& d) { log.Add(d.name + ":" + e.AnimationName()); });
    }
    Ref<SkeletonDataAsset> data;
};

TEST_F(SkeletalTest, CompleteAndEventsPerLoopThenAQueuedEntryTakesOver) {
    AnimationState state(data);
    Listen(state);
    auto walk = state.SetAnimation(0, "walk", true);
    ASSERT_TRUE(walk);
    // The 2.5 s pass the foot event at 0.5, 1.5 and 2.5 and the loop's end at 1.0 and 2.0, which
    // gives three events and two completions.
    for (int i = 0; i < 10; ++i) state.Update(0.25f); // 2.5 s
    EXPECT_EQ(log.Joined(), "Start:walk foot:walk Complete:walk foot:walk Complete:walk foot:walk");
    EXPECT_NEAR(walk->AnimationTime(), 0.5f, 1e-5f);

    log.Clear();
    // With a delay of 0 the queued entry waits for the end of the running loop. Walk stands at 2.5
    // s, so the first update reaches 2.75 without a callback and the second reaches 3.0 and
    // switches.
    auto attack = state.AddAnimation(0, "attack", false, 0.0f);
    EXPECT_EQ(state.GetCurrent(0), walk) << "queued, not yet playing";
    state.Update(0.25f);
    EXPECT_TRUE(log.entries.empty()) << "walk finishes the loop it is in first";
    state.Update(0.25f);
    EXPECT_EQ(log.Joined(), "Complete:walk End:walk Start:attack");
    EXPECT_TRUE(walk->ended());
    log.Clear();
    // These 0.8 s run past the 0.6 s of attack. It completes once but gets no End, because it
    // stays the current entry until the track is cleared.
    for (int i = 0; i < 8; ++i) state.Update(0.1f);
    EXPECT_EQ(log.Joined(), "hit:attack Complete:attack") << "a single pass holds at its end";
    EXPECT_TRUE(attack->IsComplete());
    EXPECT_EQ(state.GetCurrent(0), attack);

    log.Clear();
    state.ClearTrack(0);
    EXPECT_EQ(log.Joined(), "End:attack");
    EXPECT_FALSE(state.GetCurrent(0));
}

TEST_F(SkeletalTest, UnknownNamesAndCallbacksThatChangeTheTrack) {
    AnimationState state(data);
    EXPECT_FALSE(state.SetAnimation(0, "fly", true));
    EXPECT_EQ(capture.Count(LogType::Error, "Animation not found: fly"), 1u);
    EXPECT_FALSE(state.AddAnimation(-1, "walk", true, 0.0f));

    Listen(state);
    auto walk = state.SetAnimation(0, "walk", true);
    // This callback sits on the entry itself and replaces the entry while Update is still working
    // on it.
    walk->Complete += System::Action<TrackEntry&>([&](TrackEntry&) { state.SetAnimation(0, "attack", false); });
    state.Update(2.5f); // the first Complete replaces walk: nothing more of it
    // The step would cover two and a half loops, yet only the first foot event is logged. Even
    // Complete:walk is absent, although the state has a listener for it, and Start:attack has to
    // wait for the next update.
    EXPECT_EQ(log.Joined(), "Start:walk foot:walk End:walk");
    state.Update(0.1f);
    EXPECT_EQ(log.entries.back(), "Start:attack");
    state.SetAnimation(3, "walk", false); // tracks grow as needed
    EXPECT_TRUE(state.GetCurrent(3));
}

TEST_F(SkeletalTest, RendererAndGraphicStepWithTheFrame) {
    auto object = Make("hero");
    auto renderer = object->AddComponent<SkeletonAnimation>();
    EXPECT_FALSE(renderer->valid()) << "no data when it woke";
    renderer->set_skeletonDataAsset(data);
    renderer->set_loop(true);
    renderer->set_AnimationName("walk");
    // The component woke without data and was not valid, so it has to be initialised again once
    // the data and the name are set.
    renderer->Initialize(true);
    int updates = 0, rebuilds = 0;
    renderer->UpdateLocal += System::Action<SkeletonAnimation&>([&](SkeletonAnimation&) { ++updates; });
    renderer->OnMeshAndMaterialsUpdated += System::Action<SkeletonAnimation&>([&](SkeletonAnimation&) { ++rebuilds; });
    frames.Step(3);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(rebuilds, 3);
    // Three frames of 0.1 s. Unlike AnimationTime, which falls back at each loop, TrackTime is
    // read here as the time spent on the track.
    EXPECT_NEAR(renderer->AnimationState()->GetCurrent(0)->TrackTime, 0.3f, 1e-5f);
    // Once initialised, a new name changes the current entry at once without another Initialize,
    // and an empty name clears the track.
    renderer->set_AnimationName("attack");
    EXPECT_EQ(renderer->AnimationState()->GetCurrent(0)->AnimationName(), "attack");
    renderer->set_AnimationName("");
    EXPECT_FALSE(renderer->AnimationState()->GetCurrent(0));

    auto graphic = Make("menu")->AddComponent<SkeletonGraphic>();
    graphic->set_skeletonDataAsset(data);
    graphic->set_AnimationName("walk");
    graphic->Initialize(false);
    graphic->unscaledTime = true;
    // Scaled time stands still from here on, so the 0.2 s of progress can only come from unscaled
    // time.
    Time::set_timeScale(0.0f);
    frames.Step(2);
    EXPECT_NEAR(graphic->AnimationState()->GetCurrent(0)->TrackTime, 0.2f, 1e-5f);
}

} // namespace
} // namespace KilnTests
