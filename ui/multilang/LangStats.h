#pragma once
// UC.MultiLang.LTextStats / LRawImageStats: the layout a language-keyed
// widget takes for one language code ("default" for any other language).
// PickStats: the first record of the code, else the last "default" one,
// else none.

#include "kiln/engine/ui/TextAnchor.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector2.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {
class RectTransform;
}

namespace UC::MultiLang {

struct LangLayout {
    std::string LangCode;
    KilnEngine::Vector2 SizeDelta{0.0f, 0.0f};
    KilnEngine::Vector2 AnchorPosition{0.0f, 0.0f};
    KilnEngine::Vector2 Pivot{0.5f, 0.5f};
    KilnEngine::Vector2 LocalScale{1.0f, 1.0f};
    KilnEngine::Vector2 AnchorMin{0.5f, 0.5f};
    KilnEngine::Vector2 AnchorMax{0.5f, 0.5f};
    KilnEngine::Color Color = KilnEngine::Color::white();
};

struct LTextStats : LangLayout {
    int FontSize = 0;
    float LineSpacing = 0.0f;
    KilnEngine::TextAnchor Align = KilnEngine::TextAnchor::UpperLeft;
    bool HOverFlow = false;
    bool VOverFlow = false;
    bool BestFit = false;
    int16_t MinSize = 0;
    int16_t MaxSize = 0;
};

struct LRawImageStats : LangLayout {
    bool AutoNativeSize = true;
};

inline constexpr const char* kDefaultLangCode = "default";

// Size, scale (x, y and the z given), pivot, position and anchors, in this order.
void ApplyLayout(KilnEngine::RectTransform& rect, const LangLayout& layout, float scaleZ);

template <class Stats>
const Stats* PickStats(const std::vector<Stats>& records, std::string_view code) {
    const Stats* fallback = nullptr;
    for (const Stats& record : records) {
        if (record.LangCode == code) return &record;
        if (record.LangCode == kDefaultLangCode) fallback = &record;
    }
    return fallback;
}

} // namespace UC::MultiLang
