#pragma once
// The object picker's template fields: the left and right
// panels (name texts, copy, select, parent and close buttons), the pointer
// image, the inspected object, the pointer event that picked it, the side
// and the vertical offset. It has no behaviour of its own.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/eventsystems/PointerEventData.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Text.h"

#include <memory>

class ObjectPicker : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "ObjectPicker";

    struct Panel {
        KilnEngine::Ref<KilnEngine::SceneObject> root;
        KilnEngine::Ref<KilnEngine::UI::Text> nameText;
        KilnEngine::Ref<KilnEngine::UI::Button> copyButton;
        KilnEngine::Ref<KilnEngine::UI::Button> selectButton;
        KilnEngine::Ref<KilnEngine::UI::Button> parentButton;
        KilnEngine::Ref<KilnEngine::UI::Button> closeButton;
    };

    Panel leftPanel;
    Panel rightPanel;
    KilnEngine::Ref<KilnEngine::UI::Image> pointer;
    KilnEngine::Ref<KilnEngine::SceneObject> target;
    std::shared_ptr<KilnEngine::EventSystems::PointerEventData> eventData;
    bool isLeft = true;
    float offsetY = 0.0f;
};
