#pragma once
// UC.UI_.ClipProxy: an invisible maskable graphic that passes the clipping a
// rectangular mask gives it on to a list of graphics: every maskable graphic
// of its subtree (inactive ones included) captured when it wakes. Each cull
// and clip rectangle reaches itself first, then every listed graphic that is
// alive and not itself, then onCull / onSetClipRect.

#include "kiln/engine/events/KilnEvent.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/ui/MaskableGraphic.h"

#include <memory>
#include <vector>

namespace UC::UI_ {

class ClipProxy : public KilnEngine::UI::MaskableGraphic {
public:
    static constexpr const char* TypeName = "UC.UI_.ClipProxy";

    class ClippableEvent : public KilnEngine::Events::KilnEvent<KilnEngine::Rect, bool> {};

    ClipProxy();
    ClipProxy(const ClipProxy& other);

    void Cull(const KilnEngine::Rect& clipRect, bool validRect) override;
    void SetClipRect(const KilnEngine::Rect& clipRect, bool validRect) override;

    // Never null: a null set is ignored.
    std::shared_ptr<ClippableEvent> onCull() const { return _onCull; }
    void set_onCull(std::shared_ptr<ClippableEvent> value) {
        if (value) _onCull = std::move(value);
    }
    std::shared_ptr<ClippableEvent> onSetClipRect() const { return _onSetClipRect; }
    void set_onSetClipRect(std::shared_ptr<ClippableEvent> value) {
        if (value) _onSetClipRect = std::move(value);
    }

    void Awake() override;
    void OnDestroy() override;

    std::vector<KilnEngine::Ref<KilnEngine::UI::MaskableGraphic>> MaskableList;

protected:
    void OnPopulateMesh(KilnEngine::UI::VertexHelper& vertices) override;

private:
    std::shared_ptr<ClippableEvent> _onCull;
    std::shared_ptr<ClippableEvent> _onSetClipRect;
};

} // namespace UC::UI_
