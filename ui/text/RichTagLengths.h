#pragma once
// RichTagLengths: how many units the rich-text tag at a '<' takes, as the
// text generator reads it (0: the '<' opens no tag and draws), remembered
// per tag text. Chat lines repeat the same few tags, and a lookup costs far
// less than reading a tag again; the memory is bounded (kMaxEntries tags,
// then it starts afresh). Main thread only, like the texts that keep one.

#include "kiln/engine/ui/text/RichTextTag.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace UC::TextUnits {

class RichTagLengths {
public:
    static constexpr size_t kMaxEntries = 512;

    // `text` starts at the '<'.
    size_t At(std::u16string_view text);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view units) const noexcept { return std::hash<std::u16string_view>{}(units); }
    };

    // A small direct-mapped front of the table, picked by the tag's length
    // and ends: a line's few tags each keep a slot, one compare away.
    static constexpr size_t kFront = 16;
    struct Slot {
        std::u16string text;
        size_t length = 0;
    };
    static size_t FrontIndex(std::u16string_view tag) noexcept {
        return (tag.size() * 31 + tag[1] * 7 + tag[tag.size() - 2]) % kFront;
    }
    Slot m_Front[kFront];
    std::unordered_map<std::u16string, size_t, Hash, std::equal_to<>> m_Known;
    KilnEngine::TextDetail::RichTextTag m_Tag;
};

} // namespace UC::TextUnits
