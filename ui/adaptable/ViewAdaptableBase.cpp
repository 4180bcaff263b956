/*
 * Caches the screen state a view was last adapted to and calls the derived Adapt when it no longer
 * matches. IsDirty only compares, while the three getters used by AdaptNow write the cache.
 * Adapting without those getters would leave the view dirty and repeat the work in the next frame.
 */
#include "ui/adaptable/ViewAdaptableBase.h"

using namespace KilnEngine;

namespace UC::Adaptable {

std::optional<ScreenOrientation> ViewAdaptableBase::Orientation() {
    const ScreenOrientation current = Screen::orientation();
    if (m_Orientation != current) m_Orientation = current;
    return m_Orientation;
}

int ViewAdaptableBase::ScreenWidth() {
    const int width = Screen::width();
    if (m_ScreenWidth > 0 && m_ScreenWidth == width) return m_ScreenWidth;
    // The fallback is cached too, so with a reported width of 0 the cache holds 750, does not
    // match, and the view stays dirty until a real size arrives.
    m_ScreenWidth = width <= 0 ? REF_RESOLUTION_X : width;
    return m_ScreenWidth;
}

int ViewAdaptableBase::ScreenHeight() {
    const int height = Screen::height();
    if (m_ScreenHeight > 0 && m_ScreenHeight == height) return m_ScreenHeight;
    m_ScreenHeight = height <= 0 ? REF_RESOLUTION_Y : height;
    return m_ScreenHeight;
}

Ref<RectTransform> ViewAdaptableBase::ThisRt() {
    // The layout below is applied only once; later calls return the cached rectangle and keep
    // whatever was changed on it since.
    if (m_ThisRt) return m_ThisRt;
    m_ThisRt = GetComponent<RectTransform>();
    if (!m_ThisRt) return nullptr;
    m_ThisRt->set_pivot({0.5f, 0.5f});
    m_ThisRt->set_anchorMin(Vector2::zero());
    m_ThisRt->set_anchorMax(Vector2::one());
    m_ThisRt->set_offsetMin(Vector2::zero());
    m_ThisRt->set_offsetMax(Vector2::zero());
    return m_ThisRt;
}

bool ViewAdaptableBase::IsDirty() const {
    // No orientation is cached before the first adaptation, so a new view counts as dirty.
    if (!m_Orientation) return true;
    // A headless player is never the editor: the orientation always counts.
    if (*m_Orientation != Screen::orientation()) return true;
    if (m_ScreenWidth > 0 && m_ScreenHeight > 0 && m_ScreenWidth == Screen::width())
        return m_ScreenHeight != Screen::height();
    return true;
}

Vector2 ViewAdaptableBase::GetCanvasSize(int screenWidth, int screenHeight) {
    const float sw = static_cast<float>(screenWidth);
    const float sh = static_cast<float>(screenHeight);
    constexpr float refX = static_cast<float>(REF_RESOLUTION_X);
    constexpr float refY = static_cast<float>(REF_RESOLUTION_Y);
    // A 1000 x 1334 screen has ratio 1.334, below 1.779, and gives 1000 x 1334; a 375 x 812 screen
    // has 2.165 and gives 750 x 1624.
    if (sh / sw < refY / refX) return {refY / sh * sw, refY};
    return {refX, refX / sw * sh};
}

void ViewAdaptableBase::AdaptNow() {
    const std::optional<ScreenOrientation> orientation = Orientation();
    const int width = ScreenWidth();
    const int height = ScreenHeight();
    Adapt(orientation, width, height);
}

void ViewAdaptableBase::Start() { AdaptNow(); }

void ViewAdaptableBase::Update() {
    if (IsDirty()) AdaptNow();
}

} // namespace UC::Adaptable
