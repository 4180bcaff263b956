/*
 * Holds one process-wide list that pairs each tracked text with the instance id of its font, and
 * turns an atlas rebuild into a refresh of the texts drawn with that font. Tracking a text first
 * puts a single static handler on the rebuild event. When the event fires, the handler gathers the
 * matching texts by id and then notifies them.
 */
#include "kiln/engine/ui/text/FontUpdateTracker.h"

#include "kiln/engine/assets/Font.h"
#include "kiln/engine/ui/Text.h"

#include <algorithm>
#include <vector>

namespace KilnEngine::UI {

namespace {
struct Tracked {
    Text* text;
    int64_t fontId;
};

std::vector<Tracked>& List() {
    static auto* s_List = new std::vector<Tracked>();
    return *s_List;
}

void OnRebuilt(Ref<Font> font) {
    Font* rebuilt = font.TryGet();
    if (!rebuilt) return;
    // A copy: a text may leave or join while it regenerates.
    std::vector<Ref<Text>> texts;
    for (const Tracked& entry : List())
        if (entry.fontId == rebuilt->GetInstanceID()) texts.emplace_back(entry.text);
    // A text notified earlier in this loop may destroy a later one, so each Ref is resolved just
    // before its call.
    for (const Ref<Text>& text : texts)
        if (Text* live = text.TryGet()) live->FontTextureChanged();
}

void EnsureSubscribed() {
    auto& event = Font::textureRebuilt();
    const auto method = reinterpret_cast<uintptr_t>(&OnRebuilt);
    // The event's own list is searched instead of a flag, so the handler is added again if it was
    // removed.
    for (const auto& entry : event.Handlers().Entries())
        if (entry.target == nullptr && entry.method == method) return;
    event.Add(System::Action<Ref<Font>>::FromFunction(&OnRebuilt));
}
} // namespace

void FontUpdateTracker::TrackText(Text* text) {
    if (!text) return;
    Font* font = text->fontForRendering().TryGet();
    if (!font) return;
    EnsureSubscribed();
    auto& list = List();
    // A text has at most one entry; tracking it again only updates the font id.
    for (Tracked& entry : list) {
        if (entry.text != text) continue;
        entry.fontId = font->GetInstanceID();
        return;
    }
    list.push_back({text, font->GetInstanceID()});
}

void FontUpdateTracker::UntrackText(Text* text) {
    std::erase_if(List(), [text](const Tracked& entry) { return entry.text == text; });
}

size_t FontUpdateTracker::trackedCount() { return List().size(); }

} // namespace KilnEngine::UI
