// The engine's own serialized component types and the asset types their
// fields (and prefab asset tables) name.

#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/AudioClip.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/LuaObject.h"
#include "kiln/engine/assets/Material.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/assets/Sprite.h"
#include "kiln/engine/assets/TextAsset.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Text.h"

#include <map>

namespace KilnEngine::detail {

namespace {

using S = ComponentSerialization;
using namespace KilnEngine::UI;

SerializedFields<Graphic> GraphicFields() {
    SerializedFields<Graphic> fields;
    for (auto part : {S::Field<Graphic>("color", &Graphic::color, &Graphic::set_color),
                      S::Field<Graphic>("raycastTarget", &Graphic::raycastTarget, &Graphic::set_raycastTarget),
                      S::Field<Graphic>("material", &Graphic::material, &Graphic::set_material)})
        fields.fields.insert(fields.fields.end(), part.fields.begin(), part.fields.end());
    return fields;
}

SerializedFields<MaskableGraphic> MaskableFields() {
    return S::Field<MaskableGraphic>("maskable", &MaskableGraphic::maskable, &MaskableGraphic::set_maskable);
}

SerializedFields<Selectable> SelectableFields() {
    SerializedFields<Selectable> fields =
        S::Field<Selectable>("interactable", &Selectable::interactable, &Selectable::set_interactable);
    SerializedFields<Selectable> target =
        S::Field<Selectable>("targetGraphic", &Selectable::targetGraphic, &Selectable::set_targetGraphic);
    fields.fields.insert(fields.fields.end(), target.fields.begin(), target.fields.end());
    return fields;
}

} // namespace

void RegisterBuiltinAssetTypes(std::map<std::string, const AssetType*, std::less<>>& types) {
    for (const AssetType* type :
         {&AssetType::Any(), &AssetType::Of<TextAsset>(), &AssetType::Of<LuaObject>(), &AssetType::Of<Texture2D>(),
          &AssetType::Of<Sprite>(), &AssetType::Of<AudioClip>(), &AssetType::Of<Font>(), &AssetType::Of<Material>(),
          &AssetType::Of<Prefab>()})
        types.try_emplace(type->name(), type);
}

void RegisterBuiltinComponentSerialization() {
    S::Register<Transform>(
        "KilnEngine.Transform",
        S::Field<Transform>("localPosition", &Transform::localPosition, &Transform::set_localPosition),
        S::Field<Transform>("localRotation", &Transform::localRotation, &Transform::set_localRotation),
        S::Field<Transform>("localScale", &Transform::localScale, &Transform::set_localScale));

    // The anchored position goes last: it is placed in the rect the other values make.
    S::Register<RectTransform>(
        RectTransform::TypeName, S::FieldsOf<Transform>(),
        S::Field<RectTransform>("anchorMin", &RectTransform::anchorMin, &RectTransform::set_anchorMin),
        S::Field<RectTransform>("anchorMax", &RectTransform::anchorMax, &RectTransform::set_anchorMax),
        S::Field<RectTransform>("pivot", &RectTransform::pivot, &RectTransform::set_pivot),
        S::Field<RectTransform>("sizeDelta", &RectTransform::sizeDelta, &RectTransform::set_sizeDelta),
        S::Field<RectTransform>("anchoredPosition", &RectTransform::anchoredPosition,
                                &RectTransform::set_anchoredPosition));

    S::Register<Canvas>(Canvas::TypeName, S::Field<Canvas>("renderMode", &Canvas::renderMode, &Canvas::set_renderMode),
                        S::Field<Canvas>("sortingOrder", &Canvas::sortingOrder, &Canvas::set_sortingOrder),
                        S::Field<Canvas>("overrideSorting", &Canvas::overrideSorting, &Canvas::set_overrideSorting),
                        S::Field<Canvas>("sortingLayerName", &Canvas::sortingLayerName, &Canvas::set_sortingLayerName),
                        S::Field<Canvas>("planeDistance", &Canvas::planeDistance, &Canvas::set_planeDistance),
                        S::Field<Canvas>("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit,
                                         &Canvas::set_referencePixelsPerUnit),
                        S::Field<Canvas>("scaleFactor", &Canvas::scaleFactor, &Canvas::set_scaleFactor));

    S::Register<CanvasGroup>(
        CanvasGroup::TypeName, S::Field<CanvasGroup>("alpha", &CanvasGroup::alpha, &CanvasGroup::set_alpha),
        S::Field<CanvasGroup>("interactable", &CanvasGroup::interactable, &CanvasGroup::set_interactable),
        S::Field<CanvasGroup>("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::set_blocksRaycasts),
        S::Field<CanvasGroup>("ignoreParentGroups", &CanvasGroup::ignoreParentGroups,
                              &CanvasGroup::set_ignoreParentGroups));

    S::Register<Text>(Text::TypeName, GraphicFields(), MaskableFields(),
                      S::Field<Text>("text", &Text::text, &Text::set_text),
                      S::Field<Text>("font", &Text::font, &Text::set_font),
                      S::Field<Text>("fontSize", &Text::fontSize, &Text::set_fontSize),
                      S::Field<Text>("fontStyle", &Text::fontStyle, &Text::set_fontStyle),
                      S::Field<Text>("alignment", &Text::alignment, &Text::set_alignment),
                      S::Field<Text>("lineSpacing", &Text::lineSpacing, &Text::set_lineSpacing),
                      S::Field<Text>("supportRichText", &Text::supportRichText, &Text::set_supportRichText));

    // fillMethod before fillOrigin: a new method resets the origin.
    S::Register<Image>(Image::TypeName, GraphicFields(), MaskableFields(),
                       S::Field<Image>("sprite", &Image::sprite, &Image::set_sprite),
                       S::Field<Image>("type", &Image::type, &Image::set_type),
                       S::Field<Image>("fillMethod", &Image::fillMethod, &Image::set_fillMethod),
                       S::Field<Image>("fillAmount", &Image::fillAmount, &Image::set_fillAmount),
                       S::Field<Image>("fillOrigin", &Image::fillOrigin, &Image::set_fillOrigin),
                       S::Field<Image>("fillClockwise", &Image::fillClockwise, &Image::set_fillClockwise),
                       S::Field<Image>("fillCenter", &Image::fillCenter, &Image::set_fillCenter),
                       S::Field<Image>("preserveAspect", &Image::preserveAspect, &Image::set_preserveAspect));

    S::Register<RawImage>(RawImage::TypeName, GraphicFields(), MaskableFields(),
                          S::Field<RawImage>("texture", &RawImage::texture, &RawImage::set_texture),
                          S::Field<RawImage>("uvRect", &RawImage::uvRect, &RawImage::set_uvRect));

    S::Register<Button>(Button::TypeName, SelectableFields());

    // The value last, so it is clamped by the stored bounds rather than the defaults.
    S::Register<Slider>(Slider::TypeName, SelectableFields(),
                        S::Field<Slider>("fillRect", &Slider::fillRect, &Slider::set_fillRect),
                        S::Field<Slider>("handleRect", &Slider::handleRect, &Slider::set_handleRect),
                        S::Field<Slider>("direction", &Slider::direction, &Slider::set_direction),
                        S::Field<Slider>("minValue", &Slider::minValue, &Slider::set_minValue),
                        S::Field<Slider>("maxValue", &Slider::maxValue, &Slider::set_maxValue),
                        S::Field<Slider>("wholeNumbers", &Slider::wholeNumbers, &Slider::set_wholeNumbers),
                        S::Field<Slider>("value", &Slider::value, &Slider::set_value));
}

} // namespace KilnEngine::detail
