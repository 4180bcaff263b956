#pragma once
// FontUpdateTracker: the texts drawn with each font, so a rebuilt atlas
// (Font::textureRebuilt) reaches them: each tracked text of that font gets
// FontTextureChanged once. Texts track themselves while enabled.

#include <cstddef>

namespace KilnEngine {
class Font;
}

namespace KilnEngine::UI {

class Text;

class FontUpdateTracker {
public:
    static void TrackText(Text* text);
    static void UntrackText(Text* text);
    static size_t trackedCount();
};

} // namespace KilnEngine::UI
