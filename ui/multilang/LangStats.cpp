/*
 * Copies one layout record onto a rectangle; the z scale comes from the caller because the
 * record's scale has x and y alone.
 */
#include "ui/multilang/LangStats.h"

#include "kiln/engine/ui/RectTransform.h"

namespace UC::MultiLang {

void ApplyLayout(KilnEngine::RectTransform& rect, const LangLayout& layout, float scaleZ) {
    rect.set_sizeDelta(layout.SizeDelta);
    rect.set_localScale(KilnEngine::Vector3(layout.LocalScale.x, layout.LocalScale.y, scaleZ));
    rect.set_pivot(layout.Pivot);
    rect.set_anchoredPosition(layout.AnchorPosition);
    rect.set_anchorMin(layout.AnchorMin);
    rect.set_anchorMax(layout.AnchorMax);
}

} // namespace UC::MultiLang
