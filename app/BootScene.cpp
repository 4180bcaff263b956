/*
 * Registers the boot scene and builds its objects in code: the boot settings first, then the
 * launcher screen, then the audio manager. Small helpers build on one another: Child makes a
 * placed object, Label and Panel put a text or an image on one, and Button and ProgressBar combine
 * these. BuildLauncherScreen collects the widgets in an UpdateUIReferences and hands it over at
 * the end. Components wake while they are being added, so whatever a component looks for must
 * exist before its AddComponent call.
 */
#include "app/BootScene.h"

#include "app/AudioSeams.h"
#include "client/audio/AudioManager.h"

#include "startup/launch/UpdateUI.h"
#include "ui/TemplateComponents.h"
#include "ui/adaptable/ScreenSizeChangeListener.h"

#include "kiln/engine/SceneManager.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/CanvasScaler.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Text.h"

#include <string>

namespace App {

namespace {
using KilnEngine::Ref;
using KilnEngine::SceneObject;
using KilnEngine::Vector2;
namespace UI = KilnEngine::UI;

// The health advice every game for the home market shows while it starts.
constexpr const char* kHealthAdviceText =
    "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。";
constexpr const char* kICPLineText = "ICP";
constexpr const char* kAgeTipsText = "适龄提示";
constexpr const char* kDebugText = "Debug";

// Layout in design units (750 x 1334, origin at the centre).
constexpr float kLogoY = 300.0f;
constexpr float kAdviceY = -80.0f;
constexpr float kTipsY = -420.0f;
constexpr float kBarY = -480.0f;
constexpr float kBarWidth = 600.0f;
constexpr float kBarHeight = 24.0f;
constexpr float kBottomY = -620.0f;
constexpr float kWideText = 640.0f;
constexpr float kLineHeight = 40.0f;
constexpr float kButtonWidth = 160.0f;
constexpr float kButtonHeight = 56.0f;
// Taken off the button's width, not added to the spacing: slots are 160 apart and buttons 152
// wide, which leaves 8 free between neighbours.
constexpr float kButtonGap = 8.0f;
// The debug button sits in the top right corner, out of the content's way.
constexpr float kDebugX = 375.0f - kButtonWidth / 2 - 16.0f;
// Half the design height less half a button and a margin of 16: 667 - 28 - 16 = 623. In the same
// way kDebugX is 375 - 80 - 16 = 279.
constexpr float kDebugY = 667.0f - kButtonHeight / 2 - 16.0f;
const Vector2 kDesignSize{750.0f, 1334.0f};

// How the screen looks: type sizes in design units, colours.
constexpr int kAdviceFontSize = 24;
constexpr int kTipsFontSize = 26;
constexpr int kProgressFontSize = 22;
constexpr int kButtonFontSize = 24;
constexpr KilnEngine::Color kBackgroundColor{0.07f, 0.09f, 0.15f, 1.0f};
constexpr KilnEngine::Color kAdviceColor{0.82f, 0.84f, 0.88f, 1.0f};
constexpr KilnEngine::Color kTextColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr KilnEngine::Color kTrackColor{0.2f, 0.23f, 0.32f, 1.0f};
constexpr KilnEngine::Color kFillColor{0.36f, 0.8f, 0.46f, 1.0f};
constexpr KilnEngine::Color kButtonColor{0.93f, 0.76f, 0.32f, 1.0f};
constexpr KilnEngine::Color kButtonTextColor{0.16f, 0.11f, 0.05f, 1.0f};

// Position and size are relative to the parent. The parent is therefore set first, with false so
// that the object doesn't try to keep its place in the world, and the layout values follow.
Ref<SceneObject> Child(const Ref<SceneObject>& parent, const std::string& name, Vector2 position, Vector2 size) {
    Ref<SceneObject> go = SceneObject::Create(name);
    Ref<KilnEngine::RectTransform> rect = go->AddComponent<KilnEngine::RectTransform>();
    rect->SetParent(parent->transform(), false);
    rect->set_anchoredPosition(position);
    rect->set_sizeDelta(size);
    return go;
}

Ref<UI::Text> Label(const Ref<SceneObject>& parent, const std::string& name, const std::string& text, Vector2 position,
                    Vector2 size, int fontSize = kTipsFontSize, KilnEngine::Color color = kTextColor,
                    KilnEngine::TextAnchor alignment = KilnEngine::TextAnchor::MiddleCenter) {
    Ref<UI::Text> label = Child(parent, name, position, size)->AddComponent<UI::Text>();
    label->set_text(text);
    label->set_fontSize(fontSize);
    label->set_color(color);
    label->set_alignment(alignment);
    return label;
}

Ref<UI::Image> Panel(const Ref<SceneObject>& parent, const std::string& name, Vector2 position, Vector2 size,
                     KilnEngine::Color color) {
    Ref<UI::Image> image = Child(parent, name, position, size)->AddComponent<UI::Image>();
    image->set_color(color);
    // As a raycast target, a panel as large as the background could take clicks meant for other
    // widgets.
    image->set_raycastTarget(false);
    return image;
}

// Both parts of a button, since UpdateUIReferences takes the label as well for two of them.
struct LabelledButton {
    Ref<UI::Button> button;
    Ref<UI::Text> label;
};

// Takes only x because the buttons stand in a row at their parent's height; a caller that wants
// another height moves the button afterwards. The image is added here and not through Panel, which
// would turn off the raycast target the button is clicked by.
LabelledButton Button(const Ref<SceneObject>& parent, const std::string& name, const std::string& text, float x) {
    Ref<SceneObject> go = Child(parent, name, {x, 0.0f}, {kButtonWidth - kButtonGap, kButtonHeight});
    go->AddComponent<UI::Image>()->set_color(kButtonColor);
    LabelledButton made{go->AddComponent<UI::Button>(), nullptr};
    made.label = Label(go, "Label", text, {0.0f, 0.0f}, {kButtonWidth - kButtonGap, kButtonHeight}, kButtonFontSize,
                       kButtonTextColor);
    return made;
}

Ref<UI::Slider> ProgressBar(const Ref<SceneObject>& parent) {
    Ref<SceneObject> bar = Child(parent, "ProgressBar", {0.0f, kBarY}, {kBarWidth, kBarHeight});
    // Has no size of its own: the slider stretches it as its fill rectangle.
    Ref<SceneObject> fill = Child(bar, "Fill", {0.0f, 0.0f}, {0.0f, 0.0f});
    fill->AddComponent<UI::Image>()->set_color(kFillColor);
    Ref<UI::Slider> slider = bar->AddComponent<UI::Slider>();
    // The fill is assigned before the value, so the starting zero already applies to it.
    slider->set_fillRect(fill->GetComponent<KilnEngine::RectTransform>());
    slider->SetValueWithoutNotify(0.0f);
    return slider;
}
} // namespace

void BuildLauncherScreen() {
    Ref<SceneObject> panel = SceneObject::Create(kCanvasRootName);
    panel->AddComponent<KilnEngine::Canvas>();
    // The root canvas carries the screen watcher the adapters listen to.
    panel->AddComponent<UC::Adaptable::ScreenSizeChangeListener>();
    // Laid out for the design screen; other screens scale it.
    Ref<UI::CanvasScaler> scaler = panel->AddComponent<UI::CanvasScaler>();
    scaler->set_uiScaleMode(UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution(kDesignSize);
    // Weighs width and height equally, so neither side alone decides the scale.
    scaler->set_matchWidthOrHeight(0.5f);
    Ref<UI::Image> background = Panel(panel, "Background", {0.0f, 0.0f}, {0.0f, 0.0f}, kBackgroundColor);
    // With the anchors on the parent's corners, a size of zero means no difference from the
    // parent, so the background covers the whole canvas whatever the screen's shape.
    background->rectTransform()->set_anchorMin(Vector2::zero());
    background->rectTransform()->set_anchorMax(Vector2::one());

    UpdateUIReferences refs;
    Ref<SceneObject> logo = Child(panel, "Logo", {0.0f, kLogoY}, {0.0f, 0.0f});
    refs.GameNameRI = logo->AddComponent<UI::RawImage>();

    // The group is on the parent and the text on a child, so that what is done to the group covers
    // the text too.
    Ref<SceneObject> advice = Child(panel, "HealthAdvice", {0.0f, kAdviceY}, {kWideText, kLineHeight * 4});
    refs.advice = advice->AddComponent<KilnEngine::CanvasGroup>();
    Label(advice, "Text", kHealthAdviceText, {0.0f, 0.0f}, {kWideText, kLineHeight * 4}, kAdviceFontSize, kAdviceColor);

    refs.TipsGo = Child(panel, "Tips", {0.0f, kTipsY}, {kWideText, kLineHeight});
    refs.TipsTxt = Label(refs.TipsGo, "TipsText", "", {0.0f, 0.0f}, {kWideText, kLineHeight});
    // A box of its own at the end of the tip: centred at 320 and 80 wide, it starts at 280. Its
    // text is aligned left, so added dots grow to the right while the tip stays put.
    refs.EllipsisTxt = Label(refs.TipsGo, "Ellipsis", "", {kWideText / 2, 0.0f}, {kLineHeight * 2, kLineHeight},
                             kTipsFontSize, kTextColor, KilnEngine::TextAnchor::MiddleLeft);

    // The track shows where the bar fills, also while the bar is hidden.
    Panel(panel, "ProgressTrack", {0.0f, kBarY}, {kBarWidth, kBarHeight}, kTrackColor);
    refs.ProgressBar = ProgressBar(panel);
    // A child of the bar, so hiding the bar hides this text with it. It sits 40 below the bar's
    // centre.
    refs.ProgressTxt = Label(refs.ProgressBar->gameObject(), "ProgressText", "", {0.0f, -kLineHeight},
                             {kBarWidth, kLineHeight}, kProgressFontSize);

    refs.bottom = Child(panel, "Bottom", {0.0f, kBottomY}, {kWideText, kButtonHeight});
    // The four buttons stand at -240, -80, 80 and 240, even about the centre; from outer edge to
    // outer edge they take 632 of the row's 640.
    LabelledButton service = Button(refs.bottom, "CustomerService", "", -kButtonWidth * 1.5f);
    refs.CustomerServiceBtn = service.button;
    refs.CustomerServiceBtnName = service.label;
    LabelledButton clear = Button(refs.bottom, "ClearCache", "", -kButtonWidth * 0.5f);
    refs.BtnClearCache = clear.button;
    refs.BtnClearCacheText = clear.label;
    refs.BtnAgeTips = Button(refs.bottom, "AgeTips", kAgeTipsText, kButtonWidth * 0.5f).button;
    refs.BtnICP = Button(refs.bottom, "ICP", kICPLineText, kButtonWidth * 1.5f).button;
    refs.ICPLine = Child(refs.bottom, "ICPLine", {kButtonWidth * 1.5f, -kButtonHeight / 2}, {kButtonWidth, 2.0f});
    refs.btnDebug = Button(panel, "Debug", kDebugText, kDebugX).button;
    // Button left it at height 0; this moves it up into the corner.
    refs.btnDebug->rectTransform()->set_anchoredPosition({kDebugX, kDebugY});

    // Added last: it wakes now and reads the widgets.
    panel->AddComponent<UpdateUI>(std::move(refs));
}

// The children are made and attached before the manager is added, under the names the manager
// declares for them. The seams are installed last, but the adapters don't depend on that order, as
// they look the manager up at each call.
void BuildAudioManager() {
    Ref<SceneObject> host = SceneObject::Create(kAudioManagerName);
    Ref<SceneObject> bgm = SceneObject::Create(Manager::AudioManager::kBgmObjectName);
    bgm->transform()->SetParent(host->transform(), false);
    Ref<SceneObject> sfx = SceneObject::Create(Manager::AudioManager::kSfxObjectName);
    sfx->transform()->SetParent(host->transform(), false);
    // Wakes now: it finds its two children and keeps itself across loads.
    host->AddComponent<Manager::AudioManager>();
    InstallAudioSeams();
}

void RegisterBootScene(BootConfigFields fields) {
    UC::RegisterTemplateComponents();
    // The fields live in the closure and are const there, so a run of the builder can't use them
    // up and loading the scene again starts from the same settings.
    KilnEngine::SceneManager::RegisterScene(kBootSceneName, [fields = std::move(fields)](KilnEngine::Scene&) {
        auto boot = SceneObject::Create(kBootObjectName);
        // Wakes at once: the boot settings reach the configuration before
        // anything else in the scene wakes.
        boot->AddComponent<BootConfig>(fields);
        BuildLauncherScreen();
        BuildAudioManager();
    });
}

} // namespace App
