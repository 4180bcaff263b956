#include "kiln/engine/tween/TweenValue.h"

#include "kiln/base/Utf.h"

#include <algorithm>

namespace KilnEngine::Tweening {

namespace {
// Byte offset after the first `count` code points (the size when there are fewer).
size_t OffsetAfter(const std::string& text, size_t count) {
    size_t pos = 0;
    for (size_t i = 0; i < count && pos < text.size(); ++i) System::Text::DecodeUtf8(text, pos);
    return pos;
}
} // namespace

std::string TweenValue<std::string>::Lerp(const std::string& from, const std::string& to, float t) {
    // Over the longer of the two texts, so the start text is gone when the end one is complete.
    const size_t total = std::max(System::Text::CodePointCount(to), System::Text::CodePointCount(from));
    const double shown = std::clamp(static_cast<double>(t), 0.0, 1.0) * static_cast<double>(total);
    const size_t count = std::min(total, static_cast<size_t>(std::lround(shown)));
    std::string text = to.substr(0, OffsetAfter(to, count));
    const size_t rest = OffsetAfter(from, count);
    if (rest < from.size()) text.append(from, rest, std::string::npos);
    return text;
}

} // namespace KilnEngine::Tweening
