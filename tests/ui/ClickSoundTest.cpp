/*
 * Checks the components that play sounds on clicks and on lifecycle moments, along with the volume
 * and mute settings that sound sources share. Named sounds go to a fake that records "play:" and
 * "stop:" calls, while clips are observed through the audio probe or on the source itself. The
 * fake is installed in a static slot and the shared settings are static too, so the fixture resets
 * both around every test.
 */
#include "RelayTestSupport.h"

#include "ui/seams/SfxEvents.h"
#include "ui/sound/ClickSfx.h"
#include "ui/sound/SfxEx.h"
#include "ui/sound/TolvaneAudioClick.h"

#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/audio/AudioProbe.h"
#include "kiln/engine/audio/AudioSource.h"
#include "kiln/engine/ui/Button.h"

#include <gtest/gtest.h>

namespace RelayTests {
namespace {

using UC::Sound::SfxEx;
using UC::Sound::TolvaneAudioClick;
using UC::Sound::TolvaneEventTriggerType;

// Plays nothing; it keeps the calls in order, so one vector comparison checks names, order and
// number.
class FakeSfx : public UC::Seams::SfxEvents {
public:
    void PlaySFX(const std::string& name) override { calls.push_back("play:" + name); }
    void StopSFX(const std::string& name) override { calls.push_back("stop:" + name); }
    std::vector<std::string> calls;
};

class ClickSoundTest : public RelayTest {
protected:
    // Settings and probe events are static and would otherwise carry over from a test run earlier
    // in the same process.
    ClickSoundTest() : sfx(std::make_shared<FakeSfx>()) {
        UC::Seams::SfxEvents::Set(sfx);
        SfxEx::ResetForTests();
        AudioProbe::Clear();
    }
    ~ClickSoundTest() override {
        UC::Seams::SfxEvents::Reset();
        SfxEx::ResetForTests();
    }
    // One second of mono sound, 1000 samples at 1000 Hz, with no encoded data.
    static Ref<AudioClip> Clip(const std::string& name) {
        AudioClipInfo info;
        info.channels = 1;
        info.frequency = 1000;
        info.samples = 1000;
        return Object::Create<AudioClip>(name, std::vector<uint8_t>{}, info);
    }
    // A sound on an inactive object, configured, then woken.
    Ref<TolvaneAudioClick> Sound(const std::string& eventName, TolvaneEventTriggerType moment,
                                 Ref<SceneObject> object = nullptr) {
        if (!object) object = Target("Sound", {375, 667});
        // Switching the object off first keeps the component from waking with an empty event name
        // and the wrong moment. The enable case depends on this, because it acts as soon as the
        // object is switched back on below.
        object->SetActive(false);
        Ref<TolvaneAudioClick> sound = object->AddComponent<TolvaneAudioClick>();
        sound->m_eventName = eventName;
        sound->m_tolvaneEventType = moment;
        object->SetActive(true);
        return sound;
    }
    // The fixture keeps its own reference, so the recorded calls stay readable after the static
    // slot is reset.
    std::shared_ptr<FakeSfx> sfx;
};

// One lifecycle moment with the full list of calls expected over the object's whole life. The name
// becomes part of the test's name, so it must be unique and use only characters that GoogleTest
// accepts there.
struct MomentCase {
    const char* name;
    TolvaneEventTriggerType moment;
    const char* eventName;
    std::vector<std::string> expected; // after wake and start, disable, destroy
};

class TolvaneMomentTest : public ClickSoundTest, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(TolvaneMomentTest, ActsOnlyAtItsMoment) {
    const MomentCase& c = GetParam();
    Ref<TolvaneAudioClick> sound = Sound(c.eventName, c.moment);
    // The enable moment has passed by now; this frame gives the start moment its chance.
    frames.Step();
    sound->gameObject()->SetActive(false);
    Object::DestroyImmediate(sound->gameObject());
    // Compared once at the end, so a sound played at a second moment as well would fail the case.
    EXPECT_EQ(sfx->calls, c.expected);
}

// The event name's prefix picks the action: "Play_Open" plays Open and "Stop_Loop" stops Loop. A
// name without a prefix, such as "Open", is played as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, TolvaneMomentTest,
    ::testing::Values(MomentCase{"Start", TolvaneEventTriggerType::StartTrigger, "Play_Open", {"play:Open"}},
                      MomentCase{"Enable", TolvaneEventTriggerType::EnableTrigger, "Open", {"play:Open"}},
                      MomentCase{"DisableStop", TolvaneEventTriggerType::DisableTrigger, "Stop_Loop", {"stop:Loop"}},
                      MomentCase{"Destroy", TolvaneEventTriggerType::DestroyTrigger, "Play_Bye", {"play:Bye"}},
                      MomentCase{"ClickNeverClicked", TolvaneEventTriggerType::TolvaneClickTrigger, "Play_X", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClickSoundTest, ClickPlaysOnEveryClickButNotWhileTheButtonIsNotInteractable) {
    Ref<SceneObject> object = Target("Button", {375, 667});
    Ref<UI::Button> button = object->AddComponent<UI::Button>();
    Sound("Play_Tap", TolvaneEventTriggerType::TolvaneClickTrigger, object);
    pointer.Click({375, 667});
    pointer.Click({375, 667});
    // The third click still lands on the object, but the two earlier plays must remain the only
    // ones.
    button->set_interactable(false);
    pointer.Click({375, 667});
    EXPECT_EQ(sfx->calls, (std::vector<std::string>{"play:Tap", "play:Tap"}));
}

TEST_F(ClickSoundTest, WithoutAnAudioManagerNothingPlays) {
    UC::Seams::SfxEvents::Reset();
    Sound("Play_Tap", TolvaneEventTriggerType::TolvaneClickTrigger);
    pointer.Click({375, 667});
    EXPECT_TRUE(sfx->calls.empty());
}

TEST_F(ClickSoundTest, ClickSfxLayersOneShotsOnTheMainCamerasSource) {
    Ref<Camera> camera = MakeCamera("Eye", {0, 0, -10}, true);
    Ref<UC::Sound::ClickSfx> click = Target("Tap", {375, 667})->AddComponent<UC::Sound::ClickSfx>();
    click->Clip = Clip("tap");
    pointer.Click({375, 667});
    pointer.Click({375, 667});
    Ref<AudioSource> source = camera->gameObject()->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_EQ(UC::Sound::ClickSfx::AudioSrc(), source);
    // Counts only one-shot starts on the source named after the camera, so a source on the clicked
    // object would not satisfy the check.
    size_t starts = 0;
    for (const AudioProbeEvent& e : AudioProbe::Events())
        if (e.kind == AudioProbeEvent::Kind::Start && e.oneShot && e.source == "Eye") ++starts;
    EXPECT_EQ(starts, 2u);
    EXPECT_TRUE(source->isPlaying()) << AudioProbe::Summary();
}

TEST_F(ClickSoundTest, MuteBeforeTheFirstSourceStartsItMutedAndAnEqualVolumeTouchesNothing) {
    // Set while no source exists yet, so the value must be kept and applied when Play makes the
    // first one.
    SfxEx::set_Mute(true);
    Ref<SfxEx> a = Make("A")->AddComponent<SfxEx>();
    a->Play(Clip("loop"), true, 0.0f);
    ASSERT_TRUE(a->ThisAudioSource());
    EXPECT_TRUE(a->ThisAudioSource()->mute());
    EXPECT_FALSE(a->ThisAudioSource()->playOnAwake());
    EXPECT_FLOAT_EQ(a->ThisAudioSource()->volume(), 0.5f);

    a->ThisAudioSource()->set_volume(0.2f); // changed behind the shared setting's back
    // The shared volume is already 0.5, so nothing is written and the source keeps its 0.2. The
    // change to 0.8 below does reach it.
    SfxEx::set_Volume(0.5f);
    EXPECT_FLOAT_EQ(a->ThisAudioSource()->volume(), 0.2f);
    SfxEx::set_Volume(0.8f);
    EXPECT_FLOAT_EQ(a->ThisAudioSource()->volume(), 0.8f);
    SfxEx::set_Mute(false);
    EXPECT_FALSE(a->ThisAudioSource()->mute());

    Ref<SfxEx> b = Make("B")->AddComponent<SfxEx>();
    b->Stop();
    EXPECT_FALSE(b->gameObject()->GetComponent<AudioSource>()) << "Stop never makes a source";
    // Only the first object has a source in the shared list, and destroying that object must take
    // it out again.
    EXPECT_EQ(SfxEx::SfxAudioSources()->size(), 1u);
    Object::DestroyImmediate(a->gameObject());
    EXPECT_TRUE(SfxEx::SfxAudioSources()->empty());
}

} // namespace
} // namespace RelayTests
