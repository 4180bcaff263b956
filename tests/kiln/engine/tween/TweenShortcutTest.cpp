/*
 * Starts tweens through the shortcut functions, runs a fixed number of 0.1 s frames and compares
 * the target's properties. Most tweens are set to a linear ease, so that the expected value is
 * simply the share of the duration that has passed. The tween manager and settings are static, so
 * the fixture resets them before and after each test.
 */
#include "kiln/engine/tween/ScrollShortcuts.h"
#include "kiln/engine/tween/Shortcuts.h"
#include "kiln/engine/tween/TweenManager.h"
#include "kiln/engine/tween/TweenSettings.h"
#include "kiln/engine/tween/Virtual.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KilnEngine;
using namespace KilnEngine::Tweening;

namespace {

constexpr float kFrame = 0.1f;
constexpr float kTolerance = 1e-3f;

// What the scroll shortcuts need of a scroll view, and no more.
class FakeScroll : public MonoBehaviour {
public:
    // The class has no scroll view base, so the shortcuts reach it through these method names
    // alone and renaming one would break them.
    Vector2 normalizedPosition() const { return position; }
    void set_normalizedPosition(const Vector2& value) { position = value; }
    float horizontalNormalizedPosition() const { return position.x; }
    void set_horizontalNormalizedPosition(float value) { position.x = value; }
    float verticalNormalizedPosition() const { return position.y; }
    void set_verticalNormalizedPosition(float value) { position.y = value; }
    // Vertical starts at 1, which gives the tween to 0 a distance to cover: after half its time it
    // stands at 0.5.
    Vector2 position{0.0f, 1.0f};
};

class TweenShortcutTest : public ::testing::Test {
protected:
    // The reset comes first so that no tween or changed default left by an earlier test can act on
    // this one.
    TweenShortcutTest() : frames(kFrame) { Reset(); }
    ~TweenShortcutTest() override { Reset(); }
    static void Reset() {
        TweenManager::ResetForTests();
        TweenSettings::ResetForTests();
    }
    Ref<Transform> MakeTransform() { return SceneObject::Create("Mover")->transform(); }

    LogCapture capture;
    FrameDriver frames;
};

TEST_F(TweenShortcutTest, LocalMoveAxesAndSnapping) {
    Ref<Transform> mover = MakeTransform();
    mover->set_localPosition(Vector3(0, 5, 2));
    DOLocalMoveX(mover, 10.0f, 1.0f)->SetEase(Ease::Linear);
    // The last argument turns on snapping, which rounds the value written but not the progress.
    // After 0.3 s y is 5.3 and is written as 5, after 0.7 s it is 5.7 and is written as 6.
    DOLocalMoveY(mover, 6.0f, 1.0f, true)->SetEase(Ease::Linear);
    frames.Step(3); // tweens made between frames move from the next one on
    EXPECT_NEAR(mover->localPosition().x, 3.0f, kTolerance);
    EXPECT_EQ(mover->localPosition().y, 5.0f) << "5.3 snaps to 5";
    EXPECT_EQ(mover->localPosition().z, 2.0f);
    frames.Step(4);
    EXPECT_EQ(mover->localPosition().y, 6.0f) << "5.7 snaps to 6";

    Ref<Transform> other = MakeTransform();
    DOMove(other, Vector3(10, -10, 3), 1.0f, true)->SetEase(Ease::Linear);
    frames.Step(4);
    EXPECT_EQ(other->position(), Vector3(4, -4, 1)) << "4.0, -4.0, 1.2 rounded";
}

TEST_F(TweenShortcutTest, LocalRotateModes) {
    // Fast from 350 to 10 turns +20, so halfway is 360, read as 0; from 10 to 300 it turns -70, so
    // halfway is -25, read as 335. LocalAxisAdd takes 90 as an amount, not as an end: 30 + 45 =
    // 75.
    struct Case {
        const char* name;
        float fromZ, toZ;
        RotateMode mode;
        float halfwayZ; // localEulerAngles z at half time, 0..360
    } cases[] = {
        {"fast goes the short way", 350.0f, 10.0f, RotateMode::Fast, 0.0f},
        {"fast the other way", 10.0f, 300.0f, RotateMode::Fast, 335.0f},
        {"beyond 360 turns as written", 0.0f, 540.0f, RotateMode::FastBeyond360, 270.0f},
        {"add turns by the amount", 30.0f, 90.0f, RotateMode::LocalAxisAdd, 75.0f},
    };
    for (const auto& c : cases) {
        // Each case stops halfway, so the unfinished tween of the case before is dropped here.
        Reset();
        Ref<Transform> spinner = MakeTransform();
        spinner->set_localEulerAngles(Vector3(0, 0, c.fromZ));
        DOLocalRotate(spinner, Vector3(0, 0, c.toZ), 1.0f, c.mode)->SetEase(Ease::Linear);
        frames.Step(5); // 0.5 s of turning
        // The angle is first brought into 0 to 360. A value a hair below 360 is then moved next to
        // 0, as 359.999 would otherwise miss an expected 0 by a full turn.
        float z = std::fmod(spinner->localEulerAngles().z + 360.0f, 360.0f);
        if (z > 359.99f) z -= 360.0f;
        EXPECT_NEAR(z, c.halfwayZ, 0.05f) << c.name;
    }
}

TEST_F(TweenShortcutTest, FillAmountAnchorPos3DAndScrollPositions) {
    auto image = SceneObject::Create("Bar")->AddComponent<UI::Image>();
    image->set_fillAmount(0.0f);
    // The end value lies beyond the image's range on purpose of the last check: the tween goes on
    // to 2, while the property stops at 1.
    DOFillAmount(image, 2.0f, 1.0f)->SetEase(Ease::Linear);
    frames.Step(3);
    EXPECT_NEAR(image->fillAmount(), 0.6f, kTolerance) << "0.3 s of 0 -> 2";
    frames.Step(10);
    EXPECT_EQ(image->fillAmount(), 1.0f) << "the image clamps it";

    auto rect = SceneObject::Create("Panel")->AddComponent<RectTransform>();
    DOAnchorPos3D(rect, Vector3(100, 50, -3), 1.0f, true)->SetEase(Ease::Linear);
    frames.Step(3);
    // After 0.3 s the z part is -0.9 and snaps to -1.
    EXPECT_EQ(rect->anchoredPosition3D(), Vector3(30, 15, -1));

    auto scroll = SceneObject::Create("List")->AddComponent<FakeScroll>();
    DOVerticalNormalizedPos(scroll, 0.0f, 1.0f)->SetEase(Ease::Linear);
    frames.Step(5);
    EXPECT_NEAR(scroll->position.y, 0.5f, kTolerance);
    DONormalizedPos(scroll, Vector2(1, 1), 1.0f)->SetEase(Ease::Linear);
    DOHorizontalNormalizedPos(scroll, 0.5f, 1.0f);
    // All three scroll tweens are still unfinished at this point: the vertical one has half its
    // time left and the other two have not moved yet.
    Object::DestroyImmediate(scroll->gameObject());
    frames.Step(3); // a dead target's tweens end quietly
    EXPECT_FALSE(TweenManager::IsTweening(Ref<Object>(scroll)));
}

TEST_F(TweenShortcutTest, IntegerVirtualTweenPassesWholeNumbers) {
    std::vector<int> seen;
    Virtual::Int(0, 10, 1.0f, System::Action<int>([&](int value) { seen.push_back(value); }))->SetEase(Ease::Linear);
    // The two frames after the tween's end must add no further calls. The start value 0 is not
    // passed on either, as the first call comes after one frame with 1.
    frames.Step(12);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "one per 0.1 s frame";
}

} // namespace
