/*
 * Places the box in one pass: it measures target and box, tries a place beside the target, and
 * otherwise falls through to above or below. The root's edges are taken as plus and minus half its
 * size, which needs a root with a centred pivot. Widths and heights are used unscaled, so target
 * and box must share the root's scale.
 */
#include "ui/nodes/TipsAdaptor.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/ui/layout/LayoutRebuilder.h"

using namespace KilnEngine;

namespace UC {

namespace {
void Hide(const Ref<RectTransform>& arrow) {
    if (arrow) arrow->Owner()->SetActive(false);
}
} // namespace

void TipsAdaptor::Show(const Ref<RectTransform>& targetRt) {
    if (!targetRt || !_tipsRoot || !_tipsContainer) return;
    // The box size read below must reflect the present content, so the layout is brought up to
    // date first.
    UI::LayoutRebuilder::ForceRebuildLayoutImmediate(_tipsContainer);
    const Rect target = targetRt->rect();
    const float tw = target.width, th = target.height;
    const float px = targetRt->pivot().x, py = targetRt->pivot().y;
    const Rect root = _tipsRoot->rect();
    const float hw = root.width / 2, hh = root.height / 2;
    const Rect box = _tipsContainer->rect();
    const float cw = box.width, ch = box.height;
    const Vector3 at = _tipsRoot->InverseTransformPoint(targetRt->position());
    const float x = at.x, y = at.y, z = at.z;
    // Cleared first so that an arrow from an earlier call does not stay visible beside the new
    // one.
    for (const Ref<RectTransform>& arrow : {_leftArrow, _rightArrow, _topArrow, _bottomArrow}) Hide(arrow);

    // With a root 1000 wide and a safe area of 50, a target whose left edge is at 460 or whose
    // right edge is at -460 counts as near an edge.
    if (x - tw * px >= hw - _horizonSafeArea || x + tw * (1 - px) < _horizonSafeArea - hw) {
        float X = 0.0f;
        Ref<RectTransform> arrow;
        bool placed = false;
        if (x < 0 && tw + x + cw < hw) {
            X = x + tw * (1 - px) + _arrowSize;
            arrow = _leftArrow;
            placed = true;
        } else if (x >= 0 && x - tw - cw > -hw) {
            X = x - (cw + tw * px + _arrowSize);
            arrow = _rightArrow;
            placed = true;
        }
        if (placed) {
            float Y = y + ch / 2;
            // Raises a box that would pass the root's bottom: with hh 300, ch 200 and y -280, Y
            // goes from -180 to -100, putting the bottom at -300.
            if (Y - ch < -hh) Y = ch - hh;
            _tipsContainer->set_localPosition({X, Y, z});
            if (arrow) arrow->Owner()->SetActive(true);
            return;
        }
    }

    const float cx = x + tw * (0.5f - px);
    float X = cx - cw / 2;
    if (X + cw + _gapToEdge > hw) X = hw - cw - _gapToEdge;
    // Checked last, so the left gap wins when the box is too wide for both.
    if (X < _gapToEdge - hw) X = _gapToEdge - hw;
    const float t = y + th * py + ch;
    float Y = 0.0f;
    Ref<RectTransform> arrow;
    if (t + _gapToTop < hh) {
        Y = t + _arrowSize;
        arrow = _bottomArrow;
    } else {
        Y = y - th * (1 - py) - _arrowSize;
        arrow = _topArrow;
    }
    _tipsContainer->set_localPosition({X, Y, z});
    if (!arrow) return;
    arrow->Owner()->SetActive(true);
    const Vector3 own = arrow->position();
    // The box may have been shifted off the target's centre, so the arrow is aligned on its own:
    // first to the target's pivot, then by the offset from pivot to centre, 50 for tw 100 and px
    // 0.
    arrow->set_position({targetRt->position().x, own.y, own.z});
    Vector2 anchored = arrow->anchoredPosition();
    anchored.x += tw * (0.5f - px);
    arrow->set_anchoredPosition(anchored);
}

void TipsAdaptor::RemapReferences(const ObjectRemap& remap) { ComponentSerialization::RemapReferences(*this, remap); }

void TipsAdaptor::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<TipsAdaptor>(TypeName, S::Field("_tipsRoot", &TipsAdaptor::_tipsRoot),
                             S::Field("_tipsContainer", &TipsAdaptor::_tipsContainer),
                             S::Field("_leftArrow", &TipsAdaptor::_leftArrow),
                             S::Field("_rightArrow", &TipsAdaptor::_rightArrow),
                             S::Field("_topArrow", &TipsAdaptor::_topArrow),
                             S::Field("_bottomArrow", &TipsAdaptor::_bottomArrow),
                             S::Field("_horizonSafeArea", &TipsAdaptor::_horizonSafeArea),
                             S::Field("_arrowSize", &TipsAdaptor::_arrowSize),
                             S::Field("_gapToEdge", &TipsAdaptor::_gapToEdge),
                             S::Field("_gapToTop", &TipsAdaptor::_gapToTop));
}

} // namespace UC
