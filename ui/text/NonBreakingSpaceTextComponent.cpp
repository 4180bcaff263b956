/*
 * Rewrites a text component's string so that its spaces no longer allow line breaks. Awake finds
 * the text and hooks the dirty-vertices callback, each callback rewrites the string, and OnDestroy
 * unhooks it.
 */
#include "ui/text/NonBreakingSpaceTextComponent.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/ui/Text.h"

#include <string>

using namespace KilnEngine;

namespace UC::Text_ {

bool ReplaceSpacesWithNoBreak(std::string& text) {
    size_t at = text.find(' ');
    if (at == std::string::npos) return false;
    std::string out;
    // Each space grows from one byte to two, so this leaves room for eight spaces before the
    // buffer has to grow.
    out.reserve(text.size() + 8);
    size_t from = 0;
    for (; at != std::string::npos; at = text.find(' ', from)) {
        out.append(text, from, at - from);
        out.append(NonBreakingSpaceTextComponent::NO_BREAKING_SPACE);
        from = at + 1;
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
    return true;
}

void NonBreakingSpaceTextComponent::Awake() {
    text = Owner()->GetComponent<UI::Text>();
    if (!text) return;
    m_OnDirty = System::Action<>([this] { OnTextChange(); });
    text->RegisterDirtyVerticesCallback(m_OnDirty);
}

void NonBreakingSpaceTextComponent::OnDestroy() {
    if (text && m_OnDirty) text->UnregisterDirtyVerticesCallback(m_OnDirty);
}

void NonBreakingSpaceTextComponent::OnTextChange() {
    if (!text) return;
    std::string value = text->text();
    // Written back only when a space was found, so a callback raised by set_text itself finds none
    // and the cycle ends.
    if (ReplaceSpacesWithNoBreak(value)) text->set_text(std::move(value));
}

} // namespace UC::Text_
