#pragma once
// Emoji.EmojiData: one cell of the emoji atlas: its corner and edge length
// in the atlas's texture coordinates.

namespace Emoji {

struct EmojiData {
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
};

} // namespace Emoji
