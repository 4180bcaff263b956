// The UI's serialized component types: canvases, graphics, controls,
// layout, masks and mesh effects.

#include "kiln/engine/assets/BuiltinSerializations.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/eventsystems/Physics2DRaycaster.h"
#include "kiln/engine/eventsystems/StandaloneInputModule.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasGroup.h"
#include "kiln/engine/ui/CanvasRenderer.h"
#include "kiln/engine/ui/CanvasScaler.h"
#include "kiln/engine/ui/Dropdown.h"
#include "kiln/engine/ui/GraphicRaycaster.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/InputField.h"
#include "kiln/engine/ui/Mask.h"
#include "kiln/engine/ui/RawImage.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/RectMask2D.h"
#include "kiln/engine/ui/ScrollRect.h"
#include "kiln/engine/ui/Scrollbar.h"
#include "kiln/engine/ui/Shadow.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/Toggle.h"
#include "kiln/engine/ui/ToggleGroup.h"
#include "kiln/engine/ui/layout/ContentSizeFitter.h"
#include "kiln/engine/ui/layout/GridLayoutGroup.h"
#include "kiln/engine/ui/layout/HorizontalOrVerticalLayoutGroup.h"
#include "kiln/engine/ui/layout/LayoutElement.h"

namespace KilnEngine::detail {

namespace {

using S = ComponentSerialization;
using namespace KilnEngine::UI;

// Flattens several field lists into one, in argument order. A part may itself hold many fields,
// which is how RowFields nests the result of LayoutGroupFields among single ones. An empty
// argument list gives an empty result, and a name that appears twice is kept twice, since nothing
// here compares names.
template <class Owner>
SerializedFields<Owner> Join(std::initializer_list<SerializedFields<Owner>> parts) {
    SerializedFields<Owner> fields;
    // Elements of an initializer_list are const, so the fields are copied out of each part rather
    // than moved. Appending at the end keeps the order, which matters to types whose setters
    // depend on earlier fields.
    for (const auto& part : parts) fields.fields.insert(fields.fields.end(), part.fields.begin(), part.fields.end());
    return fields;
}

// The owner here is the base class Graphic, not a template parameter as in RowFields or
// ShadowFields. Text, Image and RawImage pass this list to Register as it is, so Register has to
// accept lists owned by a base of the registered type.
SerializedFields<Graphic> GraphicFields() {
    // The material is read through assignedMaterial but written through set_material. What gets
    // stored is thus whatever assignedMaterial reports, so keep this pairing when touching either
    // accessor.
    return Join<Graphic>({S::Field<Graphic>("color", &Graphic::color, &Graphic::set_color),
                          S::Field<Graphic>("raycastTarget", &Graphic::raycastTarget, &Graphic::set_raycastTarget),
                          S::Field<Graphic>("raycastPadding", &Graphic::raycastPadding, &Graphic::set_raycastPadding),
                          S::Field<Graphic>("material", &Graphic::assignedMaterial, &Graphic::set_material)});
}

// Kept apart from GraphicFields because its owner is MaskableGraphic, and a list has one owner
// type. The types that use it pass it straight after GraphicFields. With a single field there is
// nothing to join.
SerializedFields<MaskableGraphic> MaskableFields() {
    return S::Field<MaskableGraphic>("maskable", &MaskableGraphic::maskable, &MaskableGraphic::set_maskable);
}

// The common part of Button, Slider, Toggle, Scrollbar, InputField and Dropdown. Each of them
// passes it first, so these three fields precede the control's own, and a field added here turns
// up in all six.
SerializedFields<Selectable> SelectableFields() {
    return Join<Selectable>(
        {S::Field<Selectable>("interactable", &Selectable::interactable, &Selectable::set_interactable),
         S::Field<Selectable>("targetGraphic", &Selectable::targetGraphic, &Selectable::set_targetGraphic),
         S::Field<Selectable>("transition", &Selectable::transition, &Selectable::set_transition)});
}

// Padding as (left, right, top, bottom).
template <class Group>
SerializedFields<Group> LayoutGroupFields() {
    // Used directly by the grid and, through RowFields, by the horizontal and vertical groups.
    // Padding needs a pair of lambdas because the group holds a RectOffset of integers while the
    // field's value is a Vector4.
    return Join<Group>(
        {S::Field<Group>(
             "padding",
             [](const Group& g) {
                 // Each side keeps its own slot: a padding of left 4, right 8, top 2, bottom 6
                 // becomes the vector (4, 8, 2, 6). The setter below relies on the same order, so
                 // the two must change together.
                 const RectOffset p = g.padding();
                 return Vector4(static_cast<float>(p.left), static_cast<float>(p.right), static_cast<float>(p.top),
                                static_cast<float>(p.bottom));
             },
             [](Group& g, Vector4 v) {
                 // The casts drop the fraction toward zero rather than rounding: a stored (4.9, 8,
                 // 2, 6) gives a left padding of 4, and -1.5 gives -1. Values written by the
                 // getter are whole numbers, so ordinary paddings come back unchanged.
                 g.set_padding(RectOffset(static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.z),
                                          static_cast<int>(v.w)));
             }),
         S::Field<Group>("childAlignment", &Group::childAlignment, &Group::set_childAlignment)});
}

// Fields shared by the horizontal and vertical groups. The accessors come from their common base
// HorizontalOrVerticalLayoutGroup, while Group stays the owner, so that they can be joined with
// LayoutGroupFields for the same Group.
template <class Group>
SerializedFields<Group> RowFields() {
    using G = HorizontalOrVerticalLayoutGroup;
    // The nested list is flattened by Join, so padding and childAlignment come first and the eight
    // row fields follow, starting with spacing.
    return Join<Group>({LayoutGroupFields<Group>(), S::Field<Group>("spacing", &G::spacing, &G::set_spacing),
                        S::Field<Group>("childForceExpandWidth", &G::childForceExpandWidth, &G::set_childForceExpandWidth),
                        S::Field<Group>("childForceExpandHeight", &G::childForceExpandHeight, &G::set_childForceExpandHeight),
                        S::Field<Group>("childControlWidth", &G::childControlWidth, &G::set_childControlWidth),
                        S::Field<Group>("childControlHeight", &G::childControlHeight, &G::set_childControlHeight),
                        S::Field<Group>("childScaleWidth", &G::childScaleWidth, &G::set_childScaleWidth),
                        S::Field<Group>("childScaleHeight", &G::childScaleHeight, &G::set_childScaleHeight),
                        S::Field<Group>("reverseArrangement", &G::reverseArrangement, &G::set_reverseArrangement)});
}

// Effect is Shadow or Outline below. The accessors are Shadow's in both cases, so Effect must be a
// type they can be called on.
template <class Effect>
SerializedFields<Effect> ShadowFields() {
    return Join<Effect>({S::Field<Effect>("effectColor", &Shadow::effectColor, &Shadow::set_effectColor),
                         S::Field<Effect>("effectDistance", &Shadow::effectDistance, &Shadow::set_effectDistance),
                         S::Field<Effect>("useGraphicAlpha", &Shadow::useGraphicAlpha, &Shadow::set_useGraphicAlpha)});
}

} // namespace

// Makes one Register call per component type, each with the type's name followed by its field
// lists: shared lists first, then the type's own fields. The order inside a call is part of the
// behaviour wherever a setter depends on a value set before it, as the notes on Image and Slider
// explain, so add new fields with that in mind instead of sorting them.
void RegisterUIComponentSerialization() {
    S::Register<Canvas>(
        Canvas::TypeName, S::Field<Canvas>("renderMode", &Canvas::renderMode, &Canvas::set_renderMode),
        S::Field<Canvas>("sortingOrder", &Canvas::sortingOrder, &Canvas::set_sortingOrder),
        S::Field<Canvas>("overrideSorting", &Canvas::overrideSorting, &Canvas::set_overrideSorting),
        S::Field<Canvas>("sortingLayerName", &Canvas::sortingLayerName, &Canvas::set_sortingLayerName),
        S::Field<Canvas>("planeDistance", &Canvas::planeDistance, &Canvas::set_planeDistance),
        S::Field<Canvas>("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit, &Canvas::set_referencePixelsPerUnit),
        S::Field<Canvas>("scaleFactor", &Canvas::scaleFactor, &Canvas::set_scaleFactor),
        S::Field<Canvas>("pixelPerfect", &Canvas::pixelPerfect, &Canvas::set_pixelPerfect),
        S::Field<Canvas>("additionalShaderChannels", &Canvas::additionalShaderChannels,
                         &Canvas::set_additionalShaderChannels),
        S::Field<Canvas>("worldCamera", &Canvas::worldCamera, &Canvas::set_worldCamera));

    // The interactable field here is CanvasGroup's own and has nothing to do with the one in
    // SelectableFields, though both carry the same name.
    S::Register<CanvasGroup>(
        CanvasGroup::TypeName, S::Field<CanvasGroup>("alpha", &CanvasGroup::alpha, &CanvasGroup::set_alpha),
        S::Field<CanvasGroup>("interactable", &CanvasGroup::interactable, &CanvasGroup::set_interactable),
        S::Field<CanvasGroup>("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::set_blocksRaycasts),
        S::Field<CanvasGroup>("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::set_ignoreParentGroups));

    // The transparent-mesh flag is the one property listed.
    S::Register<CanvasRenderer>(CanvasRenderer::TypeName,
                                S::Field<CanvasRenderer>("cullTransparentMesh", &CanvasRenderer::cullTransparentMesh,
                                                         &CanvasRenderer::set_cullTransparentMesh));

    using CS = CanvasScaler;
    // referencePixelsPerUnit and scaleFactor are listed for Canvas as well. The two components
    // each carry their own values under these names, so changing the fields of one leaves the
    // other's untouched.
    S::Register<CS>(CS::TypeName, S::Field<CS>("uiScaleMode", &CS::uiScaleMode, &CS::set_uiScaleMode),
                    S::Field<CS>("referencePixelsPerUnit", &CS::referencePixelsPerUnit, &CS::set_referencePixelsPerUnit),
                    S::Field<CS>("scaleFactor", &CS::scaleFactor, &CS::set_scaleFactor),
                    S::Field<CS>("referenceResolution", &CS::referenceResolution, &CS::set_referenceResolution),
                    S::Field<CS>("screenMatchMode", &CS::screenMatchMode, &CS::set_screenMatchMode),
                    S::Field<CS>("matchWidthOrHeight", &CS::matchWidthOrHeight, &CS::set_matchWidthOrHeight),
                    S::Field<CS>("physicalUnit", &CS::physicalUnit, &CS::set_physicalUnit),
                    S::Field<CS>("fallbackScreenDPI", &CS::fallbackScreenDPI, &CS::set_fallbackScreenDPI),
                    S::Field<CS>("defaultSpriteDPI", &CS::defaultSpriteDPI, &CS::set_defaultSpriteDPI),
                    S::Field<CS>("dynamicPixelsPerUnit", &CS::dynamicPixelsPerUnit, &CS::set_dynamicPixelsPerUnit));

    // Three owner types meet in this call: Graphic, MaskableGraphic and Text. The inherited lists
    // go first and the text's own fields after them.
    S::Register<Text>(Text::TypeName, GraphicFields(), MaskableFields(),
                      S::Field<Text>("text", &Text::text, &Text::set_text),
                      S::Field<Text>("font", &Text::font, &Text::set_font),
                      S::Field<Text>("fontSize", &Text::fontSize, &Text::set_fontSize),
                      S::Field<Text>("fontStyle", &Text::fontStyle, &Text::set_fontStyle),
                      S::Field<Text>("alignment", &Text::alignment, &Text::set_alignment),
                      S::Field<Text>("alignByGeometry", &Text::alignByGeometry, &Text::set_alignByGeometry),
                      S::Field<Text>("lineSpacing", &Text::lineSpacing, &Text::set_lineSpacing),
                      S::Field<Text>("supportRichText", &Text::supportRichText, &Text::set_supportRichText),
                      S::Field<Text>("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::set_resizeTextForBestFit),
                      S::Field<Text>("resizeTextMinSize", &Text::resizeTextMinSize, &Text::set_resizeTextMinSize),
                      S::Field<Text>("resizeTextMaxSize", &Text::resizeTextMaxSize, &Text::set_resizeTextMaxSize),
                      S::Field<Text>("horizontalOverflow", &Text::horizontalOverflow, &Text::set_horizontalOverflow),
                      S::Field<Text>("verticalOverflow", &Text::verticalOverflow, &Text::set_verticalOverflow));

    // fillMethod before fillOrigin: a new method resets the origin.
    S::Register<Image>(Image::TypeName, GraphicFields(), MaskableFields(),
                       S::Field<Image>("sprite", &Image::sprite, &Image::set_sprite),
                       S::Field<Image>("type", &Image::type, &Image::set_type),
                       S::Field<Image>("fillMethod", &Image::fillMethod, &Image::set_fillMethod),
                       S::Field<Image>("fillAmount", &Image::fillAmount, &Image::set_fillAmount),
                       S::Field<Image>("fillOrigin", &Image::fillOrigin, &Image::set_fillOrigin),
                       S::Field<Image>("fillClockwise", &Image::fillClockwise, &Image::set_fillClockwise),
                       S::Field<Image>("fillCenter", &Image::fillCenter, &Image::set_fillCenter),
                       S::Field<Image>("preserveAspect", &Image::preserveAspect, &Image::set_preserveAspect),
                       S::Field<Image>("useSpriteMesh", &Image::useSpriteMesh, &Image::set_useSpriteMesh),
                       S::Field<Image>("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier,
                                       &Image::set_pixelsPerUnitMultiplier),
                       S::Field<Image>("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold,
                                       &Image::set_alphaHitTestMinimumThreshold));

    // The same inherited lists as Text and Image, so color, raycastTarget, raycastPadding,
    // material and maskable are not repeated here.
    S::Register<RawImage>(RawImage::TypeName, GraphicFields(), MaskableFields(),
                          S::Field<RawImage>("texture", &RawImage::texture, &RawImage::set_texture),
                          S::Field<RawImage>("uvRect", &RawImage::uvRect, &RawImage::set_uvRect));

    // A Button adds no field of its own: interactable, targetGraphic and transition are all that
    // is listed for it.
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

    using EventSystems::EventSystem;
    // pixelDragThreshold is the one setting listed, so other state of the event system is not
    // carried by this registration.
    S::Register<EventSystem>(EventSystem::TypeName,
                             S::Field<EventSystem>("pixelDragThreshold", &EventSystem::pixelDragThreshold,
                                                   &EventSystem::set_pixelDragThreshold));
    // Registered with a name and no fields, like MeshFilter among the render components.
    S::Register<EventSystems::StandaloneInputModule>(EventSystems::StandaloneInputModule::TypeName);
    using GR = GraphicRaycaster;
    // Both halves of the blocking setup are listed, blockingObjects and blockingMask, each as an
    // independent field.
    S::Register<GR>(GR::TypeName,
                    S::Field<GR>("ignoreReversedGraphics", &GR::ignoreReversedGraphics, &GR::set_ignoreReversedGraphics),
                    S::Field<GR>("blockingObjects", &GR::blockingObjects, &GR::set_blockingObjects),
                    S::Field<GR>("blockingMask", &GR::blockingMask, &GR::set_blockingMask));
    using PR = EventSystems::Physics2DRaycaster;
    // This eventMask is the raycaster's own, separate from the field of the same name on Camera.
    S::Register<PR>(PR::TypeName, S::Field<PR>("eventMask", &PR::eventMask, &PR::set_eventMask));

    // The group lists its own rule only. Membership is listed from the other side, in the group
    // field of Toggle, so no list of toggles appears here.
    S::Register<ToggleGroup>(ToggleGroup::TypeName, S::Field<ToggleGroup>("allowSwitchOff", &ToggleGroup::allowSwitchOff,
                                                                          &ToggleGroup::set_allowSwitchOff));
    // isOn comes last, after group, so the toggle already has its stored group when its state is
    // set. The state is written with SetIsOnWithoutNotify, because restoring a saved state should
    // not be announced as a change.
    S::Register<Toggle>(Toggle::TypeName, SelectableFields(),
                        S::Field<Toggle>("toggleTransition", &Toggle::toggleTransition, &Toggle::set_toggleTransition),
                        S::Field<Toggle>("graphic", &Toggle::graphic, &Toggle::set_graphic),
                        S::Field<Toggle>("group", &Toggle::group, &Toggle::set_group),
                        S::Field<Toggle>(
                            "isOn", [](const Toggle& t) { return t.isOn(); },
                            [](Toggle& t, bool on) { t.SetIsOnWithoutNotify(on); }));
    // The value stands last, behind size and numberOfSteps, for the same reason as in Slider:
    // those settings should be the stored ones by the time it is set. It uses
    // SetValueWithoutNotify, so that loading does not count as the user moving the bar.
    S::Register<Scrollbar>(Scrollbar::TypeName, SelectableFields(),
                           S::Field<Scrollbar>("handleRect", &Scrollbar::handleRect, &Scrollbar::set_handleRect),
                           S::Field<Scrollbar>("direction", &Scrollbar::direction, &Scrollbar::set_direction),
                           S::Field<Scrollbar>("size", &Scrollbar::size, &Scrollbar::set_size),
                           S::Field<Scrollbar>("numberOfSteps", &Scrollbar::numberOfSteps,
                                               &Scrollbar::set_numberOfSteps),
                           S::Field<Scrollbar>("value", &Scrollbar::value, &Scrollbar::SetValueWithoutNotify));
    using SR = ScrollRect;
    // The list covers the links to content, viewport and both scrollbars along with the movement
    // settings. No scroll position is among the fields, so do not expect this registration to
    // bring one back.
    S::Register<SR>(SR::TypeName, S::Field<SR>("content", &SR::content, &SR::set_content),
                    S::Field<SR>("viewport", &SR::viewport, &SR::set_viewport),
                    S::Field<SR>("horizontal", &SR::horizontal, &SR::set_horizontal),
                    S::Field<SR>("vertical", &SR::vertical, &SR::set_vertical),
                    S::Field<SR>("movementType", &SR::movementType, &SR::set_movementType),
                    S::Field<SR>("elasticity", &SR::elasticity, &SR::set_elasticity),
                    S::Field<SR>("inertia", &SR::inertia, &SR::set_inertia),
                    S::Field<SR>("decelerationRate", &SR::decelerationRate, &SR::set_decelerationRate),
                    S::Field<SR>("scrollSensitivity", &SR::scrollSensitivity, &SR::set_scrollSensitivity),
                    S::Field<SR>("horizontalScrollbar", &SR::horizontalScrollbar, &SR::set_horizontalScrollbar),
                    S::Field<SR>("verticalScrollbar", &SR::verticalScrollbar, &SR::set_verticalScrollbar));
    using IF = InputField;
    // The text comes last, so characterLimit, contentType and lineType already have their stored
    // values when it is set. It is written through SetTextWithoutNotify, which keeps loading from
    // being reported as typing. A new field that affects how text is accepted belongs above it.
    S::Register<IF>(IF::TypeName, SelectableFields(),
                    S::Field<IF>("textComponent", &IF::textComponent, &IF::set_textComponent),
                    S::Field<IF>("placeholder", &IF::placeholder, &IF::set_placeholder),
                    S::Field<IF>("characterLimit", &IF::characterLimit, &IF::set_characterLimit),
                    S::Field<IF>("contentType", &IF::contentType, &IF::set_contentType),
                    S::Field<IF>("lineType", &IF::lineType, &IF::set_lineType),
                    S::Field<IF>("readOnly", &IF::readOnly, &IF::set_readOnly),
                    S::Field<IF>(
                        "text", [](const IF& f) { return f.text(); },
                        [](IF& f, std::string text) { f.SetTextWithoutNotify(text); }));
    // The key "template" is a C++ keyword and cannot name a getter, hence templateRect. The key is
    // a plain string, independent of the accessor names.
    S::Register<Dropdown>(Dropdown::TypeName, SelectableFields(),
                          S::Field<Dropdown>("template", &Dropdown::templateRect, &Dropdown::set_template),
                          S::Field<Dropdown>("captionText", &Dropdown::captionText, &Dropdown::set_captionText),
                          S::Field<Dropdown>("captionImage", &Dropdown::captionImage, &Dropdown::set_captionImage));

    using LE = LayoutElement;
    // The sizes come as minimum, preferred and flexible, each with a width and a height held as
    // separate fields. ignoreLayout and layoutPriority apply to the element as a whole.
    S::Register<LE>(LE::TypeName, S::Field<LE>("ignoreLayout", &LE::ignoreLayout, &LE::set_ignoreLayout),
                    S::Field<LE>("minWidth", &LE::minWidth, &LE::set_minWidth),
                    S::Field<LE>("minHeight", &LE::minHeight, &LE::set_minHeight),
                    S::Field<LE>("preferredWidth", &LE::preferredWidth, &LE::set_preferredWidth),
                    S::Field<LE>("preferredHeight", &LE::preferredHeight, &LE::set_preferredHeight),
                    S::Field<LE>("flexibleWidth", &LE::flexibleWidth, &LE::set_flexibleWidth),
                    S::Field<LE>("flexibleHeight", &LE::flexibleHeight, &LE::set_flexibleHeight),
                    S::Field<LE>("layoutPriority", &LE::layoutPriority, &LE::set_layoutPriority));
    // RowFields is instantiated once for each concrete group, because the owner type of the list
    // has to match the type being registered.
    S::Register<HorizontalLayoutGroup>(HorizontalLayoutGroup::TypeName, RowFields<HorizontalLayoutGroup>());
    // The same names in the same order as the horizontal group. A field meant for one direction
    // only must therefore be added in that type's Register call and not in RowFields.
    S::Register<VerticalLayoutGroup>(VerticalLayoutGroup::TypeName, RowFields<VerticalLayoutGroup>());
    using GG = GridLayoutGroup;
    // The grid takes just LayoutGroupFields. Its spacing is a member of GridLayoutGroup, whereas
    // RowFields binds the accessors of HorizontalOrVerticalLayoutGroup, so the two spacing fields
    // are unrelated.
    S::Register<GG>(GG::TypeName, LayoutGroupFields<GG>(),
                    S::Field<GG>("startCorner", &GG::startCorner, &GG::set_startCorner),
                    S::Field<GG>("startAxis", &GG::startAxis, &GG::set_startAxis),
                    S::Field<GG>("cellSize", &GG::cellSize, &GG::set_cellSize),
                    S::Field<GG>("spacing", &GG::spacing, &GG::set_spacing),
                    S::Field<GG>("constraint", &GG::constraint, &GG::set_constraint),
                    S::Field<GG>("constraintCount", &GG::constraintCount, &GG::set_constraintCount));
    using CSF = ContentSizeFitter;
    // Each axis has its own fit mode, listed separately, so one can be changed without the other.
    S::Register<CSF>(CSF::TypeName, S::Field<CSF>("horizontalFit", &CSF::horizontalFit, &CSF::set_horizontalFit),
                     S::Field<CSF>("verticalFit", &CSF::verticalFit, &CSF::set_verticalFit));

    // padding uses the mask's own accessors directly, without the conversion that
    // LayoutGroupFields needs. softness is a pair of integers on the component and a Vector2 as a
    // field, so it is converted in both directions.
    S::Register<RectMask2D>(RectMask2D::TypeName,
                            S::Field<RectMask2D>("padding", &RectMask2D::padding, &RectMask2D::set_padding),
                            S::Field<RectMask2D>(
                                "softness",
                                [](const RectMask2D& m) { return Vector2(m.softness()); },
                                [](RectMask2D& m, Vector2 v) {
                                    // As with the layout padding, the fraction is cut off: a
                                    // stored (2.9, 5) becomes (2, 5). Whole numbers from the
                                    // getter survive the round trip.
                                    m.set_softness(Vector2Int(static_cast<int>(v.x), static_cast<int>(v.y)));
                                }));
    // Only the flag for showing the mask's graphic is listed. The graphic's own settings are
    // registered with its own type, for example Image.
    S::Register<Mask>(Mask::TypeName, S::Field<Mask>("showMaskGraphic", &Mask::showMaskGraphic, &Mask::set_showMaskGraphic));
    // Both effects take their entire list from ShadowFields.
    S::Register<Shadow>(Shadow::TypeName, ShadowFields<Shadow>());
    // Outline is registered separately under its own name, with itself as the owner, although its
    // fields are the same three as Shadow's.
    S::Register<Outline>(Outline::TypeName, ShadowFields<Outline>());
}

} // namespace KilnEngine::detail
