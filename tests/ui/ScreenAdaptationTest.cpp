/*
 * Checks how the UI adapts to the screen: notch insets, panel edges, scaling, full-screen fitting,
 * camera field of view, fonts and the cached scene roots. Most of this runs through static state:
 * a watcher raises static events for size and orientation, and the adapting components subscribe
 * while enabled. Tests either step frames, call an Adapt method directly or raise an event by
 * hand. The fixture therefore resets the statics around every test. Expected sizes refer to a
 * reference screen of 750 x 1334.
 */
#include "UIComponentTestSupport.h"

#include "ui/adaptable/CameraAdaptable.h"
#include "ui/adaptable/FontAdaptable.h"
#include "ui/adaptable/FullScreenAdaptor.h"
#include "ui/adaptable/SafeAreaAdaptable.h"
#include "ui/adaptable/ScreenSizeChangeListener.h"
#include "ui/adaptable/UIScaler.h"

#include "foundation/config/AppConst.h"
#include "foundation/config/RemoteConfig.h"
#include "foundation/seams/sdk/NeutralSdkFacades.h"
#include "foundation/seams/sdk/SdkFacades.h"
#include "foundation/ui/SceneRoot.h"

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace KilnEngine;
using namespace UITests;
using namespace UC::Adaptable;

namespace {

// Stands in for the platform SDK and reports a chosen top inset; the other sides are constants.
class InsetFacades final : public Foundation::Seams::NeutralSdkFacades {
public:
    explicit InsetFacades(int top) : m_Top(top) {}
    void GetSafeRectArea(int& bottom, int& left, int& right, int& top) override {
        bottom = 7, left = 0, right = 0;
        top = m_Top;
    }

private:
    int m_Top;
};

class ScreenAdaptationTest : public UIComponentTest {
protected:
    // Clears the statics before the test as well as after it, so nothing left over from earlier
    // code in the same process can leak in.
    ScreenAdaptationTest() { ResetStatics(); }
    ~ScreenAdaptationTest() override {
        // Several tests store lambdas in static events that refer to local variables of the test
        // body. Those variables are gone by now, so the lambdas must be dropped before anything
        // raises the events again.
        ResetStatics();
        Foundation::Seams::SdkFacades::Reset();
        AppConst::ResetForTests();
    }
    static void ResetStatics() {
        ScreenSizeChangeListener::ResetForTests();
        SafeAreaAdaptable::ResetForTests();
        FontAdaptable::ResetForTests();
        SceneRoot::ResetForTests();
    }
    // Installs the facade even when SDK mode is off; that lets a case show that its inset is then
    // ignored.
    static void UseSdk(bool on, int facadeTop) {
        auto config = std::make_shared<RemoteConfig>();
        config->sdk_mode = on;
        AppConst::set_RemoteConf(config);
        Foundation::Seams::SdkFacades::Set(std::make_shared<InsetFacades>(facadeTop));
    }
    // The scene's "Panel" canvas root of the given size.
    Ref<RectTransform> Panel(Vector2 size = {750, 1334}) {
        // Has no parent and carries the name SceneRoot searches for, so the adapting components
        // can find it as the canvas root.
        Ref<SceneObject> panel = MakeRect(SceneRoot::CanvasRootName, nullptr, size);
        return panel->GetComponent<RectTransform>();
    }
    // A stretched child of `parent` with authored offsets (10, 20) and (-30, -40).
    Ref<SceneObject> Stretched(const Ref<RectTransform>& parent) {
        Ref<SceneObject> object = MakeRect("Safe", Ref<SceneObject>(parent->Owner()));
        Ref<RectTransform> rect = object->GetComponent<RectTransform>();
        rect->set_anchorMin(Vector2::zero());
        rect->set_anchorMax(Vector2::one());
        rect->set_offsetMin({10, 20});
        rect->set_offsetMax({-30, -40});
        return object;
    }
};

// --- notch query ---

struct NotchCase {
    // Printed through SCOPED_TRACE, so a failure tells which row it belongs to.
    const char* name;
    bool sdkMode;
    int facadeTop;
    Rect safeArea;  // on a 750 x 1334 screen; width 0: the full screen
    float simulate; // -1: off
    float backup;   // NaN: no backup function
    float expected;
};

// The sources are asked in order. A simulated height of 0 or more wins and is returned as it is,
// even over an SDK inset. Then come the SDK top inset (only in SDK mode), the engine's safe area
// and the backup function. A positive value from any of these three becomes 60, whether it was 5,
// 44 or 200, while a negative backup such as -3 passes through.
TEST_F(ScreenAdaptationTest, NotchHeightIsSixtyForAnyPositiveInsetAndPassesNegativeOnesOn) {
    const float none = std::nanf("");
    const NotchCase cases[] = {
        {"SDK top inset of 44 px", true, 44, {}, -1, none, 60},
        {"SDK top inset of 200 px", true, 200, {}, -1, none, 60},
        {"full safe area, no backup", false, 0, {}, -1, none, 0},
        {"full safe area, backup 5", false, 0, {}, -1, 5, 60},
        {"full safe area, backup -3", false, 0, {}, -1, -3, -3},
        {"notched, simulated 0", true, 44, {0, 34, 750, 1250}, 0, none, 0},
        {"simulated 25 on a plain screen", false, 0, {}, 25, none, 25},
        {"SDK top 0 falls back to the engine's bottom inset", true, 0, {0, 34, 750, 1300}, -1, none, 60},
        {"SDK off: the facade is not asked", false, 44, {}, -1, none, 0},
        {"engine safe area shorter than the screen, no bottom inset", false, 0, {0, 0, 750, 1290}, -1, none, 60},
    };
    for (const NotchCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseSdk(c.sdkMode, c.facadeTop);
        // Runs for every row although the size is the same: rows with an empty rectangle count on
        // a full-screen safe area, and would otherwise inherit the notched one of an earlier row.
        Screen::SetSize(750, 1334);
        if (c.safeArea.width > 0) Screen::SetSafeArea(c.safeArea);
        SafeAreaAdaptable::simulateNotchHeight = c.simulate;
        // Static, so the function of an earlier row must be removed before the next row.
        SafeAreaAdaptable::BackupSafeAreaFunc = nullptr;
        // NaN is unequal to everything, itself included, so only isnan can detect the missing
        // backup.
        if (!std::isnan(c.backup)) {
            // Copied and captured by value, because the static function lives on after the loop
            // and its table are gone.
            const float value = c.backup;
            SafeAreaAdaptable::BackupSafeAreaFunc = [value] { return value; };
        }
        EXPECT_FLOAT_EQ(SafeAreaAdaptable::GetNotchHeight(), c.expected);
        EXPECT_FLOAT_EQ(SafeAreaAdaptable::GetTopNotchOffset(), 0.0f);
    }
}

TEST_F(ScreenAdaptationTest, PanelsMoveTheirEdgesByTheNotchFromTheAuthoredOffsetsAndComeBack) {
    const Ref<RectTransform> root = Panel();
    SafeAreaAdaptable::simulateNotchHeight = 60;
    Ref<SceneObject> both = Stretched(root);
    Ref<SafeAreaAdaptable> bothSide = both->AddComponent<SafeAreaAdaptable>();
    Ref<SceneObject> notch = Stretched(root);
    Ref<SafeAreaAdaptable> notchSide = notch->AddComponent<SafeAreaAdaptable>();
    // Chosen before the first frame, so that no adaptation has moved the bottom edge yet.
    notchSide->set_adaptType(SafeAreaAdaptable::AdaptType::NotchSide);
    int adapted = 0;
    bothSide->OnAfterAdapted = [&adapted] { ++adapted; };
    frames.Step();
    // Adapting again must start from the authored offsets each time. If it added to the current
    // ones, the bottom would move from 20 to 80, 140 and further.
    for (int repeat = 0; repeat < 3; ++repeat) {
        bothSide->Adapt();
        notchSide->Adapt();
    }
    const Ref<RectTransform> b = both->GetComponent<RectTransform>();
    const Ref<RectTransform> n = notch->GetComponent<RectTransform>();
    // Bottom 20 + 60 = 80 and top -40 - 60 = -100; the horizontal offsets are not touched.
    EXPECT_EQ(b->offsetMin(), Vector2(10, 80));
    EXPECT_EQ(b->offsetMax(), Vector2(-30, -100));
    EXPECT_EQ(n->offsetMin(), Vector2(10, 20)) << "only the notched (top) edge moves";
    EXPECT_EQ(n->offsetMax(), Vector2(-30, -100));
    // Three calls from the loop and at least one more from the frame step.
    EXPECT_GE(adapted, 4);

    SafeAreaAdaptable::simulateNotchHeight = 0;
    // Raised by hand instead of through a watcher; the enabled panels are subscribed and adapt
    // within the call.
    ScreenSizeChangeListener::OnOrientationChanged();
    EXPECT_EQ(b->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(b->offsetMax(), Vector2(-30, -40));
    EXPECT_EQ(n->offsetMax(), Vector2(-30, -40));

    // Disabled panels hear nothing more.
    both->SetActive(false);
    notch->SetActive(false);
    // A null event means that both panels removed themselves when they were disabled, and that
    // neither left a handler behind on a dead object.
    EXPECT_TRUE(ScreenSizeChangeListener::OnOrientationChanged.IsNull());
    EXPECT_TRUE(ScreenSizeChangeListener::OnScreenResized.IsNull());
}

// --- notch scaler ---

TEST_F(ScreenAdaptationTest, ScalerShrinksWideNotchedScreensToThreeByFour) {
    // One screen with its notch height, and the factor expected on top of the authored scale.
    struct Case {
        int width, height;
        float notch;
        bool notchSidePanel;
        float expected;
    };
    // The target ratio is 3:4, with the notch taken off the height first: 60 on each side is 120
    // of 1334, or 60 when the panel adapts only the notch side. Since 1536 x 2048 is exactly 3:4,
    // the factors come to 1 - 120/1334 = 0.910 and 1 - 60/1334 = 0.955. A narrower screen or one
    // without a notch keeps 1.
    const Case cases[] = {
        {1536, 2048, 60, false, 0.75f / (1536.0f / ((1.0f - 120.0f / 1334.0f) * 2048.0f))},
        {1536, 2048, 60, true, 0.75f / (1536.0f / ((1.0f - 60.0f / 1334.0f) * 2048.0f))},
        {1080, 2340, 60, false, 1.0f},
        {1536, 2048, 0, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        SafeAreaAdaptable::simulateNotchHeight = c.notch;
        Ref<SceneObject> object = Make("Scaled");
        // Set before the scaler is added, and not uniform, to show that the factor multiplies the
        // authored scale on every axis, z included.
        object->transform()->set_localScale({2, 2, 1});
        Ref<UIScaler> scaler = object->AddComponent<UIScaler>();
        // Without a linked panel the scaler counts the notch on both sides.
        if (c.notchSidePanel) {
            scaler->_safeArea = Make("Panel")->AddComponent<SafeAreaAdaptable>();
            scaler->_safeArea->set_adaptType(SafeAreaAdaptable::AdaptType::NotchSide);
        }
        scaler->UpdateScale();
        EXPECT_NEAR(object->transform()->localScale().x, 2 * c.expected, 1e-4);
        EXPECT_FLOAT_EQ(object->transform()->localScale().z, 1 * c.expected);
        Object::DestroyImmediate(object);
    }
    // Checks the formula of the first row against a plain number, so that an error copied into the
    // formula would not go unnoticed.
    EXPECT_NEAR(0.75f / (1536.0f / ((1.0f - 120.0f / 1334.0f) * 2048.0f)), 0.910f, 5e-4);
}

// --- full-screen fit ---

TEST_F(ScreenAdaptationTest, FullScreenRulesFitTheAuthoredRegionToTheCanvasRoot) {
    using R = FullScreenAdaptor::AdaptType;
    // A rule, the keep option, the canvas size and the size expected for an authored region of 750
    // x 1334.
    struct Case {
        R rule;
        bool keep;
        Vector2 canvas;
        Vector2 expected;
    };
    // Narrow is smaller than the authored region on both axes and wide is larger on both, so the
    // keep option holds the size in one and changes it in the other.
    const Vector2 narrow{600, 1000}, wide{1000, 1500};
    // The plain rules set only their own axis; the uniform ones scale the other axis along, so
    // WidthUniform on 600 gives a height of 1334 x 600 / 750 = 1067.2. BotnUniform takes the
    // larger of the two ratios so the canvas is covered: 1000/750 = 1.333 beats 1334/1334 = 1,
    // giving 1000 x 1778.67. With keep set, an axis that is already large enough is left alone.
    const Case cases[] = {
        {R::Width, false, narrow, {600, 1334}},
        {R::Width, true, narrow, {750, 1334}},
        {R::Height, false, narrow, {750, 1000}},
        {R::Height, true, wide, {750, 1500}},
        {R::Height, true, narrow, {750, 1334}},
        {R::BothWidthAndHeight, false, narrow, {600, 1000}},
        {R::BothWidthAndHeight, true, narrow, {750, 1334}},
        {R::BothWidthAndHeight, true, wide, {1000, 1500}},
        {R::WidthUniform, false, narrow, {600, 1334 * 600 / 750.0f}},
        {R::WidthUniform, true, narrow, {750, 1334}},
        {R::WidthUniform, true, wide, {1000, 1334 * 1000 / 750.0f}},
        {R::HeightUniform, false, narrow, {750 * 1000 / 1334.0f, 1000}},
        {R::HeightUniform, true, narrow, {750, 1334}},
        {R::HeightUniform, true, wide, {750 * 1500 / 1334.0f, 1500}},
        {R::BotnUniform, false, {1000, 1334}, {1000, 1778.6667f}},
        {R::BotnUniform, true, {750, 1624}, {913.0435f, 1624}},
    };
    const Ref<RectTransform> root = Panel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.rule)) + (c.keep ? " keep" : ""));
        root->set_sizeDelta(c.canvas);
        // Every rule runs twice: the same result has to come out as a new size or as a scale on
        // the unchanged size.
        for (const bool byScale : {false, true}) {
            Ref<SceneObject> object = MakeRect("Fit", Ref<SceneObject>(root->Owner()), {750, 1334});
            Ref<FullScreenAdaptor> fit = object->AddComponent<FullScreenAdaptor>();
            fit->_adaptType = c.rule;
            fit->_dontChangeIfEnough = c.keep;
            fit->_adaptByScale = byScale;
            fit->Adapt();
            const Ref<RectTransform> rect = object->GetComponent<RectTransform>();
            // Both anchors must meet in one point, as only then is sizeDelta the actual size
            // rather than a difference from the parent's.
            EXPECT_EQ(rect->anchorMin(), Vector2(0.5f, 0.5f));
            if (byScale) {
                // The scale is the expected size over the authored one, for example 600 / 750 =
                // 0.8.
                EXPECT_NEAR(rect->localScale().x, c.expected.x / 750, 1e-4);
                EXPECT_NEAR(rect->localScale().y, c.expected.y / 1334, 1e-4);
                EXPECT_EQ(rect->sizeDelta(), Vector2(750, 1334)) << "the size stays authored";
            } else {
                EXPECT_NEAR(rect->sizeDelta().x, c.expected.x, 0.01);
                EXPECT_NEAR(rect->sizeDelta().y, c.expected.y, 0.01);
                EXPECT_EQ(rect->localScale(), Vector3::one());
            }
            // Removed before the next round so that only one region at a time reacts to the root.
            Object::DestroyImmediate(object);
        }
    }
}

TEST_F(ScreenAdaptationTest, FullScreenFitFollowsTheRootCanvasAndIgnoresMissingOrEmptyOnes) {
    Ref<SceneObject> holder = MakeRect("Holder", nullptr, {1, 1});
    Ref<SceneObject> object = MakeRect("Fit", holder, {750, 1334});
    Ref<FullScreenAdaptor> fit = object->AddComponent<FullScreenAdaptor>();
    // No object with the canvas root's name exists yet, so there is nothing to measure against.
    fit->Adapt();
    const Ref<RectTransform> rect = object->GetComponent<RectTransform>();
    EXPECT_EQ(rect->sizeDelta(), Vector2(750, 1334)) << "no canvas root: nothing";

    // The root now exists but is empty; fitting to it would shrink the region to nothing.
    const Ref<RectTransform> root = Panel({0, 0});
    fit->Adapt();
    EXPECT_EQ(rect->sizeDelta(), Vector2(750, 1334)) << "zero-sized canvas root: nothing";

    root->set_sizeDelta({1000, 1334});
    // The event is enough to fit again, without a call to Adapt or a frame step.
    ScreenSizeChangeListener::OnRootCanvasResized();
    EXPECT_NEAR(rect->sizeDelta().x, 1000, 0.01) << "the root canvas being resized re-fits";

    object->SetActive(false);
    EXPECT_TRUE(ScreenSizeChangeListener::OnRootCanvasResized.IsNull());
}

// --- the watcher ---

TEST_F(ScreenAdaptationTest, WatcherRaisesSizeThenOrientationOnlyWhenTheyChange) {
    const Ref<RectTransform> root = Panel();
    Ref<ScreenSizeChangeListener> watcher = root->Owner()->AddComponent<ScreenSizeChangeListener>();
    std::vector<std::string> heard;
    // Plain assignment replaces whatever was subscribed, so heard receives only what these three
    // lambdas report.
    ScreenSizeChangeListener::OnScreenResized = [&heard](int w, int h) {
        heard.push_back("resized " + std::to_string(w) + "x" + std::to_string(h));
    };
    ScreenSizeChangeListener::OnOrientationChanged = [&heard] { heard.push_back("orientation"); };
    ScreenSizeChangeListener::OnRootCanvasResized = [&heard] { heard.push_back("root"); };

    // The watcher takes the present size and orientation as its starting point and must not report
    // them as a change.
    frames.Step(2);
    EXPECT_TRUE(heard.empty()) << "same size and orientation: nothing";

    // Both change before the same frame, which fixes the order of the reports: size first, then
    // orientation.
    Screen::SetSize(1334, 750);
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    frames.Step();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "resized 1334x750");
    EXPECT_EQ(heard[1], "orientation");
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_TRUE(logs.Contains("ScreenSizeChangeListener.Update>屏幕尺寸变化！新尺寸:1334*750"));
    EXPECT_TRUE(logs.Contains("ScreenSizeChangeListener.Update>屏幕方向变化！新方向:LandscapeLeft"));

    heard.clear();
    frames.Step();
    EXPECT_TRUE(heard.empty());

    // Nothing has changed since the last report; only the size event is raised again, not the one
    // for orientation.
    ScreenSizeChangeListener::ForceUpdateSize();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "resized 1334x750") << "forced: the size path runs with the current size";

    heard.clear();
    // Heard without a frame step, so resizing the root rectangle has to reach the watcher
    // directly.
    root->set_sizeDelta({800, 600});
    EXPECT_EQ(heard, std::vector<std::string>{"root"});

    // The three static events still hold their lambdas here, so silence can only come from the
    // missing watcher.
    Object::DestroyImmediate(Ref<SceneObject>(watcher->Owner()));
    heard.clear();
    ScreenSizeChangeListener::ForceUpdateSize();
    EXPECT_TRUE(heard.empty()) << "no live watcher: nothing";
}

// --- camera ---

class CameraAdaptationTest : public ScreenAdaptationTest {
protected:
    CameraAdaptationTest() {
        holder = Make("CameraHolder");
        Ref<SceneObject> child = Make("Cam", holder);
        // Inactive on purpose: the component on the holder has to find a camera on a child that is
        // switched off.
        child->SetActive(false);
        camera = child->AddComponent<Camera>();
        camera->set_fieldOfView(60);
        // Ten units in front of the origin, where the tests centre their bounds; ViewWidth uses
        // the same distance.
        camera->transform()->set_position({0, 0, -10});
        adaptable = holder->AddComponent<CameraAdaptable>();
    }
    // World width visible at distance 10: twice the distance times the tangent of half the angle,
    // times the aspect. Dividing by 360 halves the angle and converts it to radians in one go.
    float ViewWidth(float fov) const { return 10 * 2 * std::tan(fov * 3.14159265f / 360) * camera->aspect(); }

    Ref<SceneObject> holder;
    Ref<Camera> camera;
    Ref<CameraAdaptable> adaptable;
};

TEST_F(CameraAdaptationTest, NarrowScreensShowTheBoundsFullWidth) {
    // At 60 degrees the view is 11.55 high and only 11.55 x 0.45 = 5.2 wide, less than the bounds'
    // 8, so the angle has to open to about 83 degrees.
    camera->set_aspect(0.45f);
    adaptable->set_WorldBounds(Bounds({0, 0, 0}, {8, 4, 0}));
    EXPECT_NEAR(ViewWidth(camera->fieldOfView()), 8, 1e-3);
    const Vector2 view = adaptable->GetCameraViewSize();
    // The camera's angle has just been changed, yet the height is still the 11.55 of the base
    // angle; measuring with the current one would make each adaptation build on the last.
    EXPECT_NEAR(view.y, 10 * 2 * std::tan(30 * 3.14159265f / 180), 1e-3) << "measured with the base field of view";
}

TEST_F(CameraAdaptationTest, WideScreensKeepTheBaseViewUnlessItShowsMoreThanTheMaxWidth) {
    // The view is now 11.55 wide, enough for the bounds of 8, so only the maximum width can still
    // change the angle.
    camera->set_aspect(1.0f);
    adaptable->set_WorldBounds(Bounds({0, 0, 0}, {8, 4, 0}));
    adaptable->set_WorldMaxSize({20, 0});
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 60) << "max width wider than the view: base field of view";

    adaptable->set_WorldMaxSize({6, 0});
    // 11.55 is more than 6, so the angle closes to about 33 degrees.
    EXPECT_NEAR(ViewWidth(camera->fieldOfView()), 6, 1e-3) << "narrowed to the max width";

    adaptable->set_EnableAdjustMaxSize(false);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 60) << "adjusting off: base field of view";

    camera->set_aspect(0.45f);
    // The distance to the bounds is now zero, and no angle can be worked out from it, so the base
    // value has to stand in although the narrow aspect would call for a wider one.
    camera->transform()->set_position({0, 0, 0});
    adaptable->set_WorldBounds(Bounds({0, 0, 0}, {8, 4, 0}));
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 60) << "camera at the bounds' centre: no computed view";
}

TEST_F(CameraAdaptationTest, AdaptsWhenStartedAndWhenTheScreenChanges) {
    // Written to the field and not through the setter, so the adaptation has to come from the
    // first frame.
    adaptable->m_worldBounds = Bounds({0, 0, 0}, {8, 4, 0});
    camera->set_aspect(0.45f);
    frames.Step();
    EXPECT_NEAR(ViewWidth(camera->fieldOfView()), 8, 1e-3);
    // A deliberately odd angle: it shows whether a frame adapts again, and must survive one in
    // which the screen stays the same.
    camera->set_fieldOfView(10);
    frames.Step();
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 10) << "nothing changed on screen: no adaptation";
    // The changed size alone must trigger the next adaptation and bring the width of 8 back.
    Screen::SetSize(700, 1334);
    frames.Step();
    EXPECT_NEAR(ViewWidth(camera->fieldOfView()), 8, 1e-3);
    EXPECT_FALSE(adaptable->IsDirty());
    // One side of the 750 x 1334 reference is held. A screen wider than the reference keeps the
    // height of 1334 and gets 1334 / 750 x 1334 = 2372.7 as its width; a taller one keeps the
    // width of 750.
    EXPECT_EQ(ViewAdaptableBase::GetCanvasSize(1334, 750), Vector2(1334 / 750.0f * 1334, 1334));
    EXPECT_EQ(ViewAdaptableBase::GetCanvasSize(750, 1624), Vector2(750, 1624));
}

// --- fonts ---

TEST_F(ScreenAdaptationTest, FontsAreSwappedByTheirCaseSensitiveNamePrefix) {
    // Only the name matters here, as the swap is decided by how the current font's name begins.
    auto font = [](const std::string& name) {
        Ref<Font> made = Object::Create<Font>();
        made->set_name(name);
        return made;
    };
    Ref<SceneObject> canvasObject(MakeCanvas()->Owner());
    Ref<UI::Text> title = MakeRect("Title", canvasObject)->AddComponent<UI::Text>();
    title->set_font(font("titleBold"));
    Ref<UI::Text> body = MakeRect("Body", canvasObject)->AddComponent<UI::Text>();
    const Ref<Font> bodyFont = font("contentRegular");
    body->set_font(bodyFont);
    title->Owner()->AddComponent<FontAdaptable>();
    body->Owner()->AddComponent<FontAdaptable>();
    frames.Step();

    const Ref<Font> bigTitle = font("TitleBig");
    FontAdaptable::set_TitleFont(bigTitle);
    // The old name, titleBold, starts with the title prefix, so this text changes while the
    // content text beside it does not.
    EXPECT_EQ(title->font(), bigTitle);
    EXPECT_EQ(body->font(), bodyFont);

    // The decision looks at the font now in place, so a replacement whose name lacks the prefix
    // takes the text out of later swaps.
    FontAdaptable::set_TitleFont(font("titleOther"));
    EXPECT_EQ(title->font(), bigTitle) << "\"TitleBig\" lacks the lower-case prefix: not swapped again";

    const Ref<Font> content = font("contentNew");
    FontAdaptable::set_ContentFont(content);
    EXPECT_EQ(body->font(), content);
    // The text is gone before the next content font is set; the swap has to cope with that and
    // leave the title text as it was.
    Object::DestroyImmediate(Ref<SceneObject>(body->Owner()));
    FontAdaptable::set_ContentFont(font("contentThird"));
    EXPECT_EQ(title->font(), bigTitle);
}

// --- scene roots ---

TEST_F(ScreenAdaptationTest, SceneRootsAreFoundByNameCachedAndRefilledAfterDestruction) {
    // Asked before anything exists: a failed search must not be remembered, since the same getters
    // have to succeed further down.
    EXPECT_FALSE(SceneRoot::WorldRoot());
    EXPECT_FALSE(SceneRoot::SceneCamera());
    const Ref<RectTransform> panel = Panel();
    Ref<UI::CanvasScaler> scaler = panel->Owner()->AddComponent<UI::CanvasScaler>();
    Ref<SceneObject> world = Make(SceneRoot::WorldRootName);
    Ref<Camera> ui = Make(SceneRoot::UICameraName)->AddComponent<Camera>();
    Ref<SceneObject> cameraRoot = Make(SceneRoot::CameraRootName);
    Ref<SceneObject> sceneCamera = Make(SceneRoot::SceneCameraName, cameraRoot);
    // A search by name alone may pass over inactive objects, so this camera has to be reached
    // through its parent.
    sceneCamera->SetActive(false);
    Ref<Camera> scene = sceneCamera->AddComponent<Camera>();
    Ref<SceneObject> pool = Make(SceneRoot::PoolRootName);

    EXPECT_EQ(SceneRoot::CanvasRoot(), panel);
    EXPECT_EQ(SceneRoot::rootScaler(), scaler);
    EXPECT_EQ(SceneRoot::WorldRoot(), world->transform());
    EXPECT_EQ(SceneRoot::UICamera(), ui);
    EXPECT_EQ(SceneRoot::SceneCamera(), scene) << "the inactive child is found";
    // This first call also switches the pool off, which is why the later call has to answer from
    // the cache.
    EXPECT_EQ(SceneRoot::PoolRoot(), pool->transform());
    EXPECT_FALSE(pool->activeSelf()) << "the pool is put away when found";
    EXPECT_EQ(SceneRoot::PoolRoot(), pool->transform()) << "cached: found though now inactive";

    // The cached reference now points to a destroyed object and must count as empty, first giving
    // null and then allowing a new search.
    Object::DestroyImmediate(world);
    EXPECT_FALSE(SceneRoot::WorldRoot());
    Ref<SceneObject> world2 = Make(SceneRoot::WorldRootName);
    EXPECT_EQ(SceneRoot::WorldRoot(), world2->transform()) << "refilled after the old one died";

    Ref<SceneObject> other = Make("Other");
    // The accessor returns a reference to the cache itself. The object written here does not have
    // the root's name, so only the cache can produce it.
    SceneRoot::_worldRoot() = other->transform();
    EXPECT_EQ(SceneRoot::WorldRoot(), other->transform()) << "a written cache is answered";
}

} // namespace
