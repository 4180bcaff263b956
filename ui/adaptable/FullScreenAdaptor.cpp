/*
 * Computes a target width and height from the authored size and the root canvas, then writes them
 * as a size or a scale. Awake has to run first, as it records the authored size that each Adapt
 * starts from, so repeated resizes do not accumulate. While enabled, the component follows the
 * canvas through ScreenSizeChangeListener's static event.
 */
#include "ui/adaptable/FullScreenAdaptor.h"

#include "ui/adaptable/ScreenSizeChangeListener.h"

#include "foundation/ui/SceneRoot.h"

#include "kiln/engine/assets/ComponentSerialization.h"

using namespace KilnEngine;

namespace UC::Adaptable {

namespace {
// x only when x > y.
float Larger(float x, float y) { return x > y ? x : y; }
} // namespace

void FullScreenAdaptor::Awake() {
    _rectTransform = GetComponent<RectTransform>();
    if (!_rectTransform) return;
    // Read before the anchors move, since the rect of a stretched rectangle depends on them.
    _regionSize = _rectTransform->rect().size();
    _rectTransform->set_anchorMin({0.5f, 0.5f});
    _rectTransform->set_anchorMax({0.5f, 0.5f});
}

void FullScreenAdaptor::OnEnable() {
    ScreenSizeChangeListener::OnRootCanvasResized += System::Action<>::FromMethod(this, &FullScreenAdaptor::Adapt);
}

void FullScreenAdaptor::OnDisable() {
    ScreenSizeChangeListener::OnRootCanvasResized -= System::Action<>::FromMethod(this, &FullScreenAdaptor::Adapt);
}

void FullScreenAdaptor::Start() { Adapt(); }

void FullScreenAdaptor::Adapt() {
    const float rx = _regionSize.x;
    const float ry = _regionSize.y;
    // A zero side would divide by zero in the uniform rules and in the scale.
    if (rx == 0.0f || ry == 0.0f || !_rectTransform) return;
    const Ref<RectTransform> root = SceneRoot::CanvasRoot();
    if (!root) return;
    const Vector2 canvas = root->rect().size();
    const float w = canvas.x;
    const float h = canvas.y;
    if (w == 0.0f || h == 0.0f) return;
    const bool keep = _dontChangeIfEnough;
    // With the flag on, a 600 wide canvas and a 750 wide region give 750; with it off, 600.
    const float fitW = keep ? Larger(w, rx) : w;
    const float fitH = keep ? Larger(h, ry) : h;
    float W = 0.0f;
    float H = 0.0f;
    switch (_adaptType) {
    case AdaptType::Width: W = fitW, H = ry; break;
    case AdaptType::Height: W = rx, H = fitH; break;
    case AdaptType::BothWidthAndHeight: W = fitW, H = fitH; break;
    // Height follows the authored ratio: a 200 x 100 region on a 750 wide canvas becomes 750 x
    // 375.
    case AdaptType::WidthUniform: W = fitW, H = ry * fitW / rx; break;
    case AdaptType::HeightUniform: W = rx * fitH / ry, H = fitH; break;
    case AdaptType::BotnUniform: {
        // Fits the width first, then enlarges both sides if the height falls short. A 100 x 100
        // region on a 750 x 1334 canvas gives tall = 750 and f = 1334 / 750, so the result is 1334
        // x 1334.
        const float tall = ry * w / rx;
        const float f = h > tall ? h / tall : 1.0f;
        W = w * f;
        H = tall * f;
        break;
    }
    }
    if (_adaptByScale) _rectTransform->set_localScale({W / rx, H / ry, 1.0f});
    else _rectTransform->set_sizeDelta({W, H});
}

void FullScreenAdaptor::RegisterSerialization() {
    using S = ComponentSerialization;
    S::Register<FullScreenAdaptor>(TypeName, S::Field("_adaptType", &FullScreenAdaptor::_adaptType),
                                   S::Field("_dontChangeIfEnough", &FullScreenAdaptor::_dontChangeIfEnough),
                                   S::Field("_adaptByScale", &FullScreenAdaptor::_adaptByScale));
}

} // namespace UC::Adaptable
