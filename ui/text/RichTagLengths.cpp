#include "ui/text/RichTagLengths.h"

namespace UC::TextUnits {

size_t RichTagLengths::At(std::u16string_view text) {
    // A tag ends at the first '>' of its line, with no other '<' before it;
    // the reading never looks past that '>', so the units up to it decide.
    size_t close = 1;
    for (; close < text.size() && text[close] != u'>'; ++close)
        if (text[close] == u'<' || text[close] == u'\n' || text[close] == u'\r') return 0;
    if (close >= text.size()) return 0;
    const std::u16string_view candidate = text.substr(0, close + 1);
    Slot& slot = m_Front[FrontIndex(candidate)];
    if (slot.text == candidate) return slot.length;
    size_t length = 0;
    if (const auto found = m_Known.find(candidate); found != m_Known.end()) {
        length = found->second;
    } else {
        length = KilnEngine::TextDetail::RichTextTag::Parse(candidate, m_Tag) ? m_Tag.length : 0;
        if (m_Known.size() >= kMaxEntries) m_Known.clear();
        m_Known.emplace(candidate, length);
    }
    slot.text.assign(candidate);
    slot.length = length;
    return length;
}

} // namespace UC::TextUnits
