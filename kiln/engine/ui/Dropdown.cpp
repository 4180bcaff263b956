/*
 * Keeps a chosen index and its caption in step, and builds the open list afresh from the template
 * each time it is shown. Show checks everything it needs before it creates the blocker and the
 * list, so a refused call leaves nothing behind. Item toggles and the blocker's button call back
 * into the dropdown, and both paths end in Hide. Whether m_List is set is the open or closed
 * state, so a second Show while open does nothing.
 */
#include "kiln/engine/ui/Dropdown.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/GraphicRaycaster.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Text.h"
#include "kiln/engine/ui/Toggle.h"

#include <algorithm>

namespace KilnEngine::UI {

namespace {

// Engine-side graphics first found under an object, the object included.
template <class T>
Ref<T> FindIn(const Ref<SceneObject>& object) {
    return object ? object->GetComponentInChildren<T>(true) : nullptr;
}

// Gives the object a canvas that sorts by its own order, reusing one the template already carries.
// The raycaster is needed as well, for pointer hits on the graphics under this canvas.
Ref<Canvas> OwnCanvas(const Ref<SceneObject>& object, int order) {
    Ref<Canvas> canvas = object->GetComponent<Canvas>();
    if (!canvas) canvas = object->AddComponent<Canvas>();
    canvas->set_overrideSorting(true);
    canvas->set_sortingOrder(order);
    if (!object->GetComponent<GraphicRaycaster>()) object->AddComponent<GraphicRaycaster>();
    return canvas;
}

} // namespace

// m_List and m_Blocker are not carried over: a copy of an open dropdown starts closed and cannot
// destroy the original's list.
Dropdown::Dropdown(const Dropdown& other)
    : Selectable(other), m_Template(other.m_Template), m_CaptionText(other.m_CaptionText),
      m_CaptionImage(other.m_CaptionImage), m_Options(other.m_Options), m_Value(other.m_Value) {}

void Dropdown::set_captionText(const Ref<Text>& value) {
    m_CaptionText = value;
    RefreshShownValue();
}

void Dropdown::set_captionImage(const Ref<Image>& value) {
    m_CaptionImage = value;
    RefreshShownValue();
}

void Dropdown::set_options(std::vector<OptionData> value) {
    m_Options = std::move(value);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    m_Options.insert(m_Options.end(), options.begin(), options.end());
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    for (const std::string& text : options) m_Options.emplace_back(text);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<Ref<Sprite>>& options) {
    for (const Ref<Sprite>& image : options) m_Options.emplace_back(image);
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    m_Options.clear();
    // Reset directly, not through Set, so clearing raises no onValueChanged.
    m_Value = 0;
    RefreshShownValue();
}

void Dropdown::Set(int value, bool sendCallback) {
    const int last = std::max(0, static_cast<int>(m_Options.size()) - 1);
    // With three options, 7 becomes 2 and -1 becomes 0; with none, every value becomes 0.
    const int next = std::clamp(value, 0, last);
    if (next == m_Value) return;
    // The value and the caption are updated before the event, so listeners that read the dropdown
    // see the new choice.
    m_Value = next;
    RefreshShownValue();
    if (sendCallback) m_OnValueChanged.Invoke(m_Value);
}

// When no option stands at m_Value, as with an empty list, the caption text becomes empty and the
// caption image is switched off. An option without a sprite also switches the image off, so no
// blank box is drawn.
void Dropdown::RefreshShownValue() {
    OptionData shown;
    if (m_Value >= 0 && static_cast<size_t>(m_Value) < m_Options.size()) shown = m_Options[static_cast<size_t>(m_Value)];
    if (Text* caption = m_CaptionText.TryGet()) caption->set_text(shown.text);
    if (Image* image = m_CaptionImage.TryGet()) {
        image->set_sprite(shown.image);
        image->set_enabled(shown.image != nullptr);
    }
}

void Dropdown::Start() { RefreshShownValue(); }

void Dropdown::OnDisable() {
    // The blocker hangs under the root canvas, not under this object, so it would stay and catch
    // clicks over the whole screen if it were not removed here.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnPointerClick(EventSystems::PointerEventData& eventData) {
    if (!IsPrimary(eventData)) return;
    Show();
}

void Dropdown::OnSubmit(EventSystems::BaseEventData&) { Show(); }
void Dropdown::OnCancel(EventSystems::BaseEventData&) { Hide(); }

Ref<SceneObject> Dropdown::MakeBlocker(SceneObject* rootCanvas) {
    Ref<SceneObject> blocker = SceneObject::Create("Blocker");
    Ref<RectTransform> rect = blocker->AddComponent<RectTransform>();
    rect->SetParent(Ref<Transform>(rootCanvas->RawTransform()), false);
    // Anchors at 0 and 1 with no size delta stretch the rect over the whole root canvas.
    rect->set_anchorMin(Vector2::zero());
    rect->set_anchorMax(Vector2::one());
    rect->set_sizeDelta(Vector2::zero());
    // One below the list (29999 against 30000), so the items get a click before the blocker does.
    OwnCanvas(blocker, kListSortingOrder - 1);
    Ref<Image> image = blocker->AddComponent<Image>();
    // Invisible, but still a graphic that the raycaster can hit; the button needs one to be
    // clicked.
    image->set_color(Color(0, 0, 0, 0));
    Ref<Button> button = blocker->AddComponent<Button>();
    // The listener tests the reference before use, as the dropdown may be gone by the time of the
    // click.
    Ref<Dropdown> self(this);
    button->onClick().AddListener([self] {
        if (self) self->Hide();
    });
    return blocker;
}

void Dropdown::Show() {
    if (!IsActive() || !IsInteractable() || m_List) return;
    const RectTransform* templateRect = m_Template.TryGet();
    if (!templateRect || !templateRect->Owner()) {
        Debug::LogError("The dropdown template is not assigned. The template needs to be assigned and must have a "
                        "child GameObject with a Toggle component serving as the item.");
        return;
    }
    Ref<SceneObject> templateObject(templateRect->Owner());
    if (!FindIn<Toggle>(templateObject)) {
        Debug::LogError("The dropdown template is not valid. The template must have a child GameObject with a "
                        "Toggle component serving as the item.");
        return;
    }
    const Canvas* nearest = Canvas::RawNearest(Owner());
    const Canvas* root = nearest ? nearest->RawRoot() : nullptr;
    if (!root) {
        Debug::LogError("The dropdown needs a canvas above it to show its list.");
        return;
    }

    m_Blocker = MakeBlocker(root->Owner());
    // The copy goes beside the template, under the same parent, so it keeps the template's
    // placement.
    Ref<Transform> parent(templateObject->RawParent() ? templateObject->RawParent()->RawTransform() : nullptr);
    m_List = Object::Instantiate(templateObject, parent, false);
    m_List->set_name("Dropdown List");
    m_List->SetActive(true);
    OwnCanvas(m_List, kListSortingOrder);

    // Looked up in the copy, not in the template, so the changes below leave the template as it
    // was.
    const Ref<Toggle> itemToggle = FindIn<Toggle>(m_List);
    const Ref<SceneObject> itemTemplate = itemToggle->gameObject();
    const Ref<RectTransform> itemRect = RectTransform::Of(itemTemplate.TryGet());
    const float itemHeight = itemRect ? itemRect->rect().height : 0.0f;
    const Vector2 start = itemRect ? itemRect->anchoredPosition() : Vector2::zero();
    Ref<Transform> itemParent(itemTemplate->RawParent() ? itemTemplate->RawParent()->RawTransform() : nullptr);
    for (size_t i = 0; i < m_Options.size(); ++i) {
        const OptionData& option = m_Options[i];
        Ref<SceneObject> item = Object::Instantiate(itemTemplate, itemParent, false);
        item->set_name("Item " + std::to_string(i) + ": " + option.text);
        item->SetActive(true);
        // Items stack downwards from the pattern item: with start y 0 and height 20, option 2 sits
        // at y -40.
        if (Ref<RectTransform> rect = RectTransform::Of(item.TryGet()))
            rect->set_anchoredPosition(start - Vector2(0.0f, itemHeight * static_cast<float>(i)));
        if (Ref<Text> label = FindIn<Text>(item)) label->set_text(option.text);
        if (Ref<Image> image = item->GetComponentInChildren<Image>(true); image && option.image) {
            image->set_sprite(option.image);
            image->set_enabled(true);
        }
        Ref<Toggle> toggle = item->GetComponent<Toggle>();
        // Set before the listener is added and without notifying, so building the list does not
        // count as a choice.
        toggle->SetIsOnWithoutNotify(static_cast<int>(i) == m_Value);
        Ref<Dropdown> self(this);
        const int index = static_cast<int>(i);
        // The on/off argument is ignored: clicking the item that is already on turns it off, yet
        // it still selects that index and closes the list.
        toggle->onValueChanged().AddListener([self, index](bool) {
            if (self) self->OnSelectItem(index);
        });
    }
    // The pattern item stays in the list as a hidden child; only its copies show.
    itemTemplate->SetActive(false);
}

void Dropdown::OnSelectItem(int index) {
    set_value(index);
    Hide();
}

void Dropdown::Hide() {
    if (m_List) Object::Destroy(m_List);
    if (m_Blocker) Object::Destroy(m_Blocker);
    // Cleared at once, so IsExpanded is false on return, whenever the destroyed objects really go.
    // A call while closed does nothing.
    m_List = nullptr;
    m_Blocker = nullptr;
}

void Dropdown::RemapReferences(const ObjectRemap& remap) {
    Selectable::RemapReferences(remap);
    m_Template = remap(m_Template);
    m_CaptionText = remap(m_CaptionText);
    m_CaptionImage = remap(m_CaptionImage);
}

} // namespace KilnEngine::UI
