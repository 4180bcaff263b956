/*
 * Checks colour settings, quality-coloured text, popup sizing and watermark styling against small
 * object trees built under a test canvas. The colour settings live in one static instance, so the
 * fixture installs a default asset before a test and clears it afterwards, and two tests replace
 * or drop that instance themselves. Components that read their fields on activation are added to
 * an inactive object, filled in, and then switched on. Results are read back from the text, image,
 * gradient and rectangle that the component drives.
 */
#include "UIComponentTestSupport.h"

#include "ui/com/ColorSettings.h"
#include "ui/com/ComPopup.h"
#include "ui/com/QualityText.h"
#include "ui/com/WaterMarkBG.h"
#include "ui/com/WaterMarkSettings.h"
#include "ui/gradient/UIDynamicColor.h"
#include "ui/gradient/UIGradient.h"

#include "kiln/base/Json.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace KilnEngine;
using namespace UITests;
using UC::Com::ColorSettings;

namespace {

class ComTest : public UIComponentTest {
protected:
    // Installing a default asset here lets colour lookups answer without a loaded bundle. A test
    // that needs the unloaded state has to call ResetForTests itself.
    ComTest() : canvas(MakeCanvas()) {
        ColorSettings::ResetForTests(
            Object::Create<SettingsAsset<ColorSettings>>(ColorSettings::TypeName, ColorSettings()));
    }
    // The instance is static, so a colour written by one test would otherwise be seen by the next.
    ~ComTest() override { ColorSettings::ResetForTests(); }
    Ref<SceneObject> Under(const std::string& name) { return MakeRect(name, Ref<SceneObject>(canvas->Owner())); }

    Ref<Canvas> canvas;
};

TEST_F(ComTest, ColourSettingsReadFromTheAssetKeepDefaultsForMissingValues) {
    const ColorSettings read = System::Json::Parse<ColorSettings>(R"({"qualityBlue": {"r": 0, "g": 0, "b": 1, "a": 1}})");
    // Float channels from 0 to 1 are compared as bytes, so a blue of 1 becomes 255.
    EXPECT_EQ(Color32(read.qualityBlue), Color32(0, 0, 255, 255));
    EXPECT_EQ(Color32(read.qualityWhite), Color32(177, 219, 251, 255));
    ASSERT_EQ(read.GuildMemberColor.size(), 4u);
    EXPECT_EQ(Color32(read.GuildMemberColor[3]), Color32(61, 66, 77, 255));
}

TEST_F(ComTest, ColourSettingsAnswerNothingUntilTheirBundleIsPreloaded) {
    // Drops the asset the fixture installed, leaving no instance to answer with.
    ColorSettings::ResetForTests();
    EXPECT_EQ(ColorSettings::colorIns(), nullptr);
    EXPECT_TRUE(logs.Contains("Setting/ColorSettings.asset"));
    EXPECT_EQ(ColorSettings::colorIns(), nullptr) << "asked again on the next request";
}

TEST_F(ComTest, ColourSettingsAreOneSharedInstanceUntilTheirAssetGoes) {
    Ref<SettingsAsset<ColorSettings>> asset =
        Object::Create<SettingsAsset<ColorSettings>>(ColorSettings::TypeName, ColorSettings());
    ColorSettings::ResetForTests(asset);
    // Writes through the returned pointer. The next call must see the change, which proves that it
    // hands out the same object and not a fresh copy.
    ColorSettings::colorIns()->commonRed = Color::blue();
    EXPECT_EQ(ColorSettings::colorIns()->commonRed, Color::blue()) << "a script's write is kept";
    // No reset follows, so the lookup itself has to notice that the asset it holds is gone.
    Object::DestroyImmediate(asset);
    EXPECT_EQ(ColorSettings::colorIns(), nullptr) << "read again once the asset is gone";
}

TEST_F(ComTest, QualityTextColoursByQualityAndAnimatesTheTopOnes) {
    Ref<SceneObject> object = Under("Quality");
    Ref<UI::Text> text = object->AddComponent<UI::Text>();
    Ref<UC::Com::QualityText> quality = object->AddComponent<UC::Com::QualityText>();
    const ColorSettings defaults;

    // A fresh component must not count 0 as already applied, or the text would keep its initial
    // colour.
    quality->SetQuality(0);
    EXPECT_EQ(text->color(), defaults.qualityWhite) << "a fresh text applies 0 as white";
    // Red serves as a marker: if the repeated 0 were applied again, the text would turn back to
    // qualityWhite.
    text->set_color(Color::red());
    quality->SetQuality(0);
    EXPECT_EQ(text->color(), Color::red()) << "the quality already applied does nothing";

    quality->SetQuality(4);
    // The test never adds this component; SetQuality(4) has to supply it.
    Ref<UIDynamicColor> cycle = object->GetComponent<UIDynamicColor>();
    ASSERT_TRUE(cycle);
    EXPECT_TRUE(cycle->enabled());
    ASSERT_EQ(cycle->colors.size(), 3u);
    EXPECT_EQ(cycle->colors[0], defaults.qualityColorOrange);
    EXPECT_EQ(cycle->colors[2], defaults.qualityColorBlue);
    EXPECT_EQ(cycle->Speed, 5.0f);
    EXPECT_EQ(text->color(), Color::red()) << "the animation leaves the text's own colour";

    quality->SetQualityText("Sword", 2);
    // Going down to quality 2 disables the animation but keeps the component, so the reference
    // taken above stays usable.
    EXPECT_FALSE(cycle->enabled());
    EXPECT_EQ(text->color(), defaults.qualityPurple);
    EXPECT_EQ(text->text(), "Sword");
}

TEST_F(ComTest, PopupSizesItsBackground) {
    struct Case {
        UC::Com::ComPopup::PopupSize style;
        Vector2 size;
    };
    // The width is 708 in the three styles; just the height changes.
    const Case cases[] = {{UC::Com::ComPopup::PopupSize::Big, {708, 1048}},
                          {UC::Com::ComPopup::PopupSize::Normal, {708, 888}},
                          {UC::Com::ComPopup::PopupSize::Small, {708, 622}}};
    for (const Case& c : cases) {
        Ref<SceneObject> object = Under("Popup");
        Ref<SceneObject> background = MakeRect("Background", object);
        // Kept inactive until style and _background are set, because the size is applied during
        // activation. The check follows at once, without a frame step.
        object->SetActive(false);
        Ref<UC::Com::ComPopup> popup = object->AddComponent<UC::Com::ComPopup>();
        popup->style = c.style;
        popup->_background = background->GetComponent<RectTransform>();
        object->SetActive(true);
        EXPECT_EQ(popup->_background->sizeDelta(), c.size);
    }
}

TEST_F(ComTest, WaterMarkStylesByNameWithTheDefaultBehind) {
    UC::Com::WaterMarkSettings settings;
    UC::Com::WaterMarkStyle first;
    first.name = "gold";
    first.bgColor = Color::red();
    // A copy shares the name "gold" and differs in bgColor alone, so the colour returned tells
    // which entry was found.
    UC::Com::WaterMarkStyle second = first;
    second.bgColor = Color::blue();
    settings.Styles = {first, second};
    EXPECT_EQ(settings.GetStyle("gold").bgColor, Color::red()) << "the first of a shared name";
    // Held by reference because the last check compares addresses: two different unknown names
    // must yield the same fallback object.
    const UC::Com::WaterMarkStyle& fallback = settings.GetStyle("Gold");
    EXPECT_EQ(fallback.name, "default") << "names are case-sensitive";
    EXPECT_EQ(Color32(fallback.bgColor), Color32(55, 60, 87, 255));
    EXPECT_EQ(Color32(fallback.waterMaskColor), Color32(59, 64, 91, 255));
    EXPECT_EQ(fallback.lightColor, Color::clear());
    EXPECT_EQ(&settings.GetStyle("none"), &fallback) << "made once";
}

TEST_F(ComTest, WaterMarkBackgroundTakesItsStyle) {
    Ref<SceneObject> object = Under("Background");
    Ref<UI::Image> background = object->AddComponent<UI::Image>();
    Ref<UIGradient> gradient = object->AddComponent<UIGradient>();
    Ref<UI::Image> mark = MakeRect("Mark", object)->AddComponent<UI::Image>();
    Ref<UI::Image> light = MakeRect("Light", object)->AddComponent<UI::Image>();
    UC::Com::WaterMarkSettings settings;
    UC::Com::WaterMarkStyle lit;
    lit.name = "lit";
    lit.bgColor = Color::red();
    lit.bgColor2 = Color::green();
    lit.gradianAngle = 90;
    lit.waterMaskColor = Color::blue();
    lit.needLight = true;
    lit.lightColor = Color::yellow();
    settings.Styles = {lit};
    // The references, settings and style name must be in place before activation, when the
    // component starts to use them.
    object->SetActive(false);
    Ref<UC::Com::WaterMarkBG> bg = object->AddComponent<UC::Com::WaterMarkBG>();
    bg->_background = background;
    bg->_gradian = gradient;
    bg->_waterMask = mark;
    bg->_light = light;
    bg->_settings = Object::Create<SettingsAsset<UC::Com::WaterMarkSettings>>("UC.Com.WaterMarkSettings", settings);
    bg->_styleName = "lit";
    object->SetActive(true);
    frames.Step();
    // The style's two background colours and its angle end up in the gradient, while the mask and
    // light colours go to their own images.
    EXPECT_EQ(gradient->m_color1, Color::red());
    EXPECT_EQ(gradient->m_color2, Color::green());
    EXPECT_EQ(gradient->m_angle, 90.0f);
    EXPECT_EQ(mark->color(), Color::blue());
    EXPECT_TRUE(light->Owner()->activeSelf());
    EXPECT_EQ(light->color(), Color::yellow());

    // Changing the style on an active component works immediately, with no frame step before the
    // checks. The requested name is kept even though the default style is what gets shown.
    bg->ChangeStyle("missing");
    EXPECT_EQ(bg->styleName(), "missing");
    EXPECT_FALSE(light->Owner()->activeSelf()) << "the default style has no light";
    EXPECT_EQ(Color32(mark->color()), Color32(59, 64, 91, 255));
}

} // namespace
