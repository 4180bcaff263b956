/*
 * Greys or restores the graphics under an object through a GrayRecorder on each one's object, with
 * this component's instance id as the holder key. A state change first lets go of the recorders
 * held so far; a grey-on then collects the graphics afresh and joins their recorders. Destroying
 * the component lets go in the same way.
 */
#include "ui/gray/UIGray.h"

#include "kiln/engine/ui/Graphic.h"

using namespace KilnEngine;

namespace UC {

namespace {
constexpr size_t kScratchCapacity = 128;

// One list serves every root, so it must not be filled again while a grey-on is walking it.
std::vector<Ref<UI::Graphic>>& GraphicScratch() {
    static auto* s_List = [] {
        auto* list = new std::vector<Ref<UI::Graphic>>();
        list->reserve(kScratchCapacity);
        return list;
    }();
    return *s_List;
}
} // namespace

void UIGray::SetGray(const Ref<SceneObject>& obj, bool isGray, bool forceRefresh) {
    if (!obj) return;
    Ref<UIGray> gray = obj->GetComponent<UIGray>();
    if (!gray) {
        if (!isGray) return;
        gray = obj->AddComponent<UIGray>();
    }
    gray->SetGray(isGray, forceRefresh);
}

void UIGray::SetGray(bool isGray, bool forceRefresh) {
    if (isGray == _isGray && !forceRefresh) return;
    _isGray = isGray;
    const int64_t holder = GetInstanceID();
    // A forced refresh lets go too, so a recorder with no other holder records the current look
    // anew.
    for (const Ref<GrayRecorder>& recorder : _recorders)
        if (recorder) recorder->Recover(holder);
    if (!isGray) return;

    _recorders.clear();
    std::vector<Ref<UI::Graphic>>& graphics = GraphicScratch();
    Owner()->GetComponentsInChildren<UI::Graphic>(true, graphics);
    for (const Ref<UI::Graphic>& graphic : graphics) {
        SceneObject* object = graphic->Owner();
        Ref<GrayRecorder> recorder = object->GetComponent<GrayRecorder>();
        if (!recorder) recorder = object->AddComponent<GrayRecorder>();
        _recorders.push_back(recorder);
        recorder->graphic = graphic;
        recorder->MakeGray(holder);
    }
    graphics.clear();
}

void UIGray::OnDestroy() {
    // A greyed root that goes away lets its graphics come back.
    const int64_t holder = GetInstanceID();
    for (const Ref<GrayRecorder>& recorder : _recorders)
        if (recorder) recorder->Recover(holder);
    _recorders.clear();
}

} // namespace UC
