/*
 * Keeps one process-wide pair of fonts and a list of the instances to update when either changes.
 * Awake enters an instance in the list and OnDestroy takes it out, so the raw pointers stay valid
 * for SetFont's walk. Start adapts once by itself, which picks up fonts set before the instance
 * existed.
 */
#include "ui/adaptable/FontAdaptable.h"

#include "kiln/engine/assets/ComponentSerialization.h"

#include <algorithm>
#include <string_view>

using namespace KilnEngine;

namespace UC::Adaptable {

namespace {
constexpr size_t kInitialCapacity = 256;

struct Fonts {
    std::vector<FontAdaptable*> live;
    Ref<Font> title;
    Ref<Font> content;
    Fonts() { live.reserve(kInitialCapacity); }
};
// Leaked: handles must not be released during static destruction, after the engine is gone.
Fonts& State() {
    static auto* s_State = new Fonts();
    return *s_State;
}

bool StartsWith(const Ref<Font>& font, std::string_view prefix) {
    return font && std::string_view(font->name()).starts_with(prefix);
}

// Storing the font already in the slot does nothing, so it cannot be used to force a refresh. The
// slot is written before the walk because Adapt reads it from there.
void SetFont(Ref<Font>& slot, const Ref<Font>& font) {
    if (slot == font) return;
    slot = font;
    // Adapt never adds or removes instances, so the list is stable here.
    for (FontAdaptable* each : State().live) each->Adapt();
}
} // namespace

Ref<Font> FontAdaptable::TitleFont() { return State().title; }
void FontAdaptable::set_TitleFont(const Ref<Font>& font) { SetFont(State().title, font); }
Ref<Font> FontAdaptable::ContentFont() { return State().content; }
void FontAdaptable::set_ContentFont(const Ref<Font>& font) { SetFont(State().content, font); }

Ref<UI::Text> FontAdaptable::Txt() {
    if (!m_Txt) m_Txt = GetComponent<UI::Text>();
    return m_Txt;
}

void FontAdaptable::Adapt() {
    const Ref<UI::Text> text = Txt();
    if (!text || !text->font()) return;
    const Fonts& fonts = State();
    // An empty slot leaves the text's font as it is, so setting null does not bring an earlier
    // font back.
    if (StartsWith(text->font(), "title") && fonts.title) text->set_font(fonts.title);
    // Reads the font again after the title step: a title replacement whose name starts with
    // "content" is swapped a second time here.
    if (StartsWith(text->font(), "content") && fonts.content) text->set_font(fonts.content);
}

void FontAdaptable::Awake() { State().live.push_back(this); }

void FontAdaptable::Start() { Adapt(); }

void FontAdaptable::OnDestroy() {
    auto& live = State().live;
    // Erasing this way keeps the others in creation order, the order in which SetFont visits them.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void FontAdaptable::RegisterSerialization() { ComponentSerialization::Register<FontAdaptable>(TypeName); }

void FontAdaptable::ResetForTests() {
    Fonts& fonts = State();
    fonts.title = nullptr;
    fonts.content = nullptr;
    fonts.live.clear();
}

} // namespace UC::Adaptable
