// CSToLua: layers, component validity and UI event clean-up on whole trees.

#include "startup/lua/framework/CSToLua.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/render/LayerMask.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Dropdown.h"
#include "kiln/engine/ui/InputField.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/Selectable.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Toggle.h"
#include "kiln/engine/ui/layout/LayoutElement.h"

namespace LuaFramework {

using namespace KilnEngine;

namespace {

// A gathered list of up to 100 entries keeps its buffer for the next call; with 101 the buffer is
// freed.
constexpr size_t kKeptSelectables = 100;

// Sets the node first and then its children, depth first. The layer is not checked here; the
// caller turns away unknown names beforehand.
void SetLayerRecursive(Transform& node, int layer) {
    node.gameObject()->set_layer(layer);
    for (int i = 0; i < node.childCount(); ++i) {
        if (const Ref<Transform> child = node.GetChild(i)) SetLayerRecursive(*child, layer);
    }
}

} // namespace

void CSToLua::RemoveAllUIEvents(const Ref<SceneObject>& go) {
    if (!go) return;
    // The list is created on first use and shared between calls, which saves an allocation for
    // each tree that is cleaned.
    if (!s_selectableList) s_selectableList = std::make_unique<std::vector<Ref<UI::Selectable>>>();
    std::vector<Ref<UI::Selectable>>& list = *s_selectableList;
    go->GetComponentsInChildren<UI::Selectable>(true, list);
    for (const Ref<UI::Selectable>& selectable : list) {
        UI::Selectable* raw = selectable.TryGet();
        if (!raw) continue;
        // The first matching type decides what is cleared. Other kinds of selectable match no
        // branch and keep their listeners.
        if (auto* button = dynamic_cast<UI::Button*>(raw)) {
            button->onClick().RemoveAllListeners();
        } else if (auto* toggle = dynamic_cast<UI::Toggle*>(raw)) {
            toggle->onValueChanged().RemoveAllListeners();
        } else if (auto* field = dynamic_cast<UI::InputField*>(raw)) {
            // An input field can call back in three ways: on change, at the end of an edit and
            // while checking typed characters. All three are cut.
            field->onValueChanged().RemoveAllListeners();
            field->onEndEdit().RemoveAllListeners();
            field->set_onValidateInput({});
        } else if (auto* slider = dynamic_cast<UI::Slider*>(raw)) {
            slider->onValueChanged().RemoveAllListeners();
        }
    }
    // The count is taken before the list is emptied, as it would be 0 afterwards. The reset
    // further down destroys the vector that list refers to, so list must not be used after it.
    const size_t gathered = list.size();
    list.clear();
    // One huge tree does not pin a large buffer.
    if (gathered > kKeptSelectables) s_selectableList.reset();
}

// Takes the layer as a number and applies it as given, walking a flat list of the tree, while the
// overload by name recurses.
void CSToLua::ChangeLayer(const Ref<SceneObject>& go, int32_t layer) {
    if (!go) throw System::NullReferenceException("ChangeLayer: the scene object is missing or destroyed");
    if (!_layerHelpList) _layerHelpList = std::make_unique<std::vector<Ref<Transform>>>();
    std::vector<Ref<Transform>>& list = *_layerHelpList;
    go->GetComponentsInChildren<Transform>(true, list);
    for (const Ref<Transform>& node : list) {
        if (node) node->gameObject()->set_layer(layer);
    }
    // Drops the node references so they are not held between calls, but keeps the buffer.
    list.clear();
}

void CSToLua::ChangeLayer(const Ref<Transform>& node, const std::string& layerName) {
    if (!node) throw System::NullReferenceException("ChangeLayer: the scene node is missing or destroyed");
    const int layer = LayerMask::NameToLayer(layerName);
    // A negative number means the name is not a known layer; the tree then stays as it was.
    if (layer < 0) return;
    SetLayerRecursive(*node, layer);
}

bool CSToLua::GetComponentValidity(const Ref<Component>& component) { return static_cast<bool>(component); }

void CSToLua::AddDropdownOptions(const Ref<UI::Dropdown>& dropdown,
                                 const std::optional<std::vector<std::string>>& options) {
    // No list at all leaves the dropdown untouched, just like a missing dropdown.
    if (!dropdown || !options) return;
    std::vector<UI::Dropdown::OptionData> data;
    data.reserve(options->size());
    for (const std::string& text : *options) data.emplace_back(text);
    dropdown->AddOptions(data);
}

void CSToLua::CopyRectTransformForNewbieGuide(const Ref<RectTransform>& from, const Ref<RectTransform>& to) {
    if (!from || !to) throw System::NullReferenceException("CopyRectTransformForNewbieGuide: a node is missing");
    // Pivot and anchors go first, because size and position are worked out relative to them;
    // setting them last could shift the result.
    to->set_pivot(from->pivot());
    to->set_anchorMin(from->anchorMin());
    to->set_anchorMax(from->anchorMax());
    const Rect rect = from->rect();
    to->set_sizeDelta({rect.width, rect.height});
    // The position is copied in world space, so the two nodes may have different parents.
    to->set_position(from->position());
    if (const Ref<UI::LayoutElement> element = to->GetComponent<UI::LayoutElement>()) {
        // If the target takes part in a layout, its minimum size is set as well. These values come
        // from the source's sizeDelta, not from the measured rectangle used above.
        element->set_minWidth(from->sizeDelta().x);
        element->set_minHeight(from->sizeDelta().y);
    }
}

} // namespace LuaFramework
