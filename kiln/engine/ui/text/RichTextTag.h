#pragma once
// RichTextTag: the markup a rich text may carry, read at a '<'. The tags
// with meaning: b, i, size=N (1..300), color=#RGB[A]|#RRGGBB[AA]|name,
// material=N, and quad (an inline image: size=, x=, y=, width=, height=
// as fractions of the texture). Any other well-formed tag (<name>,
// </name>, <name=value>, <name key=value ...>) is markup without a meaning
// here. A '<' that opens no well-formed tag, or a known tag with a bad
// value, is plain text.

#include "kiln/engine/math/Color.h"

#include <cstddef>
#include <string_view>

namespace KilnEngine::TextDetail {

struct RichTextTag {
    enum class Kind { Bold, Italic, Size, Color, Material, Quad, Other };
    Kind kind = Kind::Other;
    bool closing = false;
    // Units of the tag, '<' to '>' inclusive.
    size_t length = 0;
    int size = 0;
    Color32 color;
    // Quad: its size and the part of the texture it shows.
    float quadSize = 0.0f;
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;

    static constexpr int MaxSize = 300;

    // `text` starts at a '<' (UTF-16 units). False when it opens no tag.
    static bool Parse(std::u16string_view text, RichTextTag& tag);
};

} // namespace KilnEngine::TextDetail
