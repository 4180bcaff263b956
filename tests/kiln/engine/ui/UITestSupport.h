#pragma once
// Shared helpers of the UI tests: a clean engine and clean UI registries,
// a default 750x1334 screen, and objects with RectTransforms under a canvas.

#include "kiln/engine/EngineTestSupport.h"

#include "kiln/engine/Clipboard.h"
#include "kiln/engine/Input.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/eventsystems/BaseRaycaster.h"
#include "kiln/engine/eventsystems/EventSystem.h"
#include "kiln/engine/physics2d/Physics2DEventRayQuery.h"
#include "kiln/engine/render/LayerMask.h"
#include "kiln/engine/render/RenderTexture.h"
#include "kiln/engine/render/ScreenView.h"
#include "kiln/engine/render/SortingLayer.h"
#include "kiln/engine/ui/Canvas.h"
#include "kiln/engine/ui/CanvasUpdateRegistry.h"
#include "kiln/engine/ui/ClipperRegistry.h"
#include "kiln/engine/ui/GraphicRegistry.h"
#include "kiln/engine/ui/RectTransform.h"
#include "kiln/engine/ui/StencilMaterial.h"
#include "kiln/engine/ui/layout/LayoutRebuilder.h"

#include <array>

#include <string>

namespace KilnTests {

using namespace KilnEngine;

inline void ResetUIState() {
    UI::LayoutRebuilder::ResetForTests();
    UI::CanvasUpdateRegistry::ResetForTests();
    Rendering::ScreenView::ResetForTests();
    RenderTexture::ResetForTests();
    UI::ClipperRegistry::ResetForTests();
    SortingLayer::ResetForTests();
    LayerMask::ResetForTests();
    Screen::ResetForTests();
    UI::GraphicRegistry::ResetForTests();
    EventSystems::EventSystem::ResetForTests();
    EventSystems::BaseRaycaster::ResetForTests();
    Physics2DEventRayQuery::Install();
    Input::ResetForTests();
    Clipboard::ResetForTests();
}

class UITest : public EngineTest {
protected:
    UITest() { ResetUIState(); }
    ~UITest() override { ResetUIState(); }

    // A child with a RectTransform of the given size, centred in its parent.
    Ref<SceneObject> MakeRect(const std::string& name, const Ref<SceneObject>& parent, Vector2 size = {100, 100}) {
        Ref<SceneObject> object = Make(name);
        Ref<RectTransform> rect = object->AddComponent<RectTransform>();
        if (parent) rect->SetParent(parent->transform(), false);
        rect->set_sizeDelta(size);
        rect->set_anchoredPosition(Vector2::zero());
        return object;
    }
    // An overlay root canvas over the screen.
    Ref<Canvas> MakeCanvas(const std::string& name = "Canvas") {
        return Make(name)->AddComponent<Canvas>();
    }
    // A pixel of the last rendered screen (origin bottom-left).
    static std::array<uint8_t, 4> ScreenPixel(int x, int y) {
        const auto pixels = Rendering::ScreenView::pixels();
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(Rendering::ScreenView::width()) +
                          static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
};

} // namespace KilnTests
