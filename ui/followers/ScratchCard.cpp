/*
 * Shows the brush and the wiping object for single frames, driven by two flags that Update
 * consumes: isDraw asks for a brush mark, IsClean for a wipe. A touch goes from screen pixels to
 * render texture pixels and through the camera to a world position for the brush. The automatic
 * wiper runs apart from this, moved by a tween.
 */
#include "ui/followers/ScratchCard.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/Screen.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/tween/Shortcuts.h"

using namespace KilnEngine;

namespace UC {

void ScratchCard::Update() {
    // Both are hidden first, so whatever one Update shows lasts until the next.
    if (brush) brush->SetActive(false);
    if (clean) clean->SetActive(false);
    if (IsClean) {
        if (clean) clean->SetActive(true);
        IsClean = false;
    }
    if (!isDraw) return;
    if (Input::touchCount() > 0 && rt && camera) {
        const Vector2 p = Input::GetTouch(0).position;
        mousePos = {p.x, p.y, 0.0f};
        // The camera draws into the texture, so the touch is rescaled to its pixels: x 540 on a
        // screen 1080 wide becomes 256 for a texture 512 wide.
        const Vector3 s(p.x / static_cast<float>(Screen::width()) * static_cast<float>(rt->width()),
                        p.y / static_cast<float>(Screen::height()) * static_cast<float>(rt->height()), 1.0f);
        tempVector3 = camera->ScreenToWorldPoint(s);
        // lastPos changes only when a mark is left, so slow movement adds up until it passes the
        // threshold. The comparison is strict: at distance 0 a resting finger leaves no further
        // marks.
        if (Vector3::Distance(lastPos, tempVector3) > distance && brush) {
            lastPos = tempVector3;
            const Ref<Transform> mark = brush->transform();
            mark->set_position({tempVector3.x, tempVector3.y, mark->position().z});
            brush->SetActive(true);
        }
    }
    // Cleared even when there was no touch, so callers must set it again for each frame to be
    // drawn.
    isDraw = false;
}

void ScratchCard::PutWiperAt(float x) {
    const Ref<Transform> wiper = autoWiper->transform();
    Vector3 local = wiper->localPosition();
    local.x = x;
    wiper->set_localPosition(local);
}

// The wipe itself appears in the next Update; here the automatic wiper just returns to its start.
void ScratchCard::Clean() {
    if (autoWiper) PutWiperAt(WiperStartX);
    IsClean = true;
}

void ScratchCard::AutoScratch(float time) { AutoScratchSetPosX(WiperStartX, 0.0f, time); }

void ScratchCard::AutoScratchSetPosX(float start, float end, float time) {
    if (!autoWiper) return;
    // The tween is given an end but no start, so the wiper must be placed first.
    PutWiperAt(start);
    Tweening::DOLocalMoveX(autoWiper->transform(), end, time);
}

void ScratchCard::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void ScratchCard::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<ScratchCard>(TypeName, S::Field("brush", &ScratchCard::brush), S::Field("clean", &ScratchCard::clean),
                             S::Field("auto", &ScratchCard::autoWiper), S::Field("rt", &ScratchCard::rt),
                             S::Field("camera", &ScratchCard::camera), S::Field("distance", &ScratchCard::distance),
                             S::Field("ScratchMaterial", &ScratchCard::ScratchMaterial));
}

} // namespace UC
