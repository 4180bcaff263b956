// Hyperlink as scripts see it: Hyperlink.TextHyperlink (text, the link
// patterns, the underline glyph, the two colours, onClickLink, CleanLink),
// Hyperlink.ClickLinkEvent (constructor, AddListener, RemoveListener,
// RemoveAllListeners, Invoke) and Hyperlink.RegexPattern (constructor,
// pattern).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/hyperlink/ClickLinkEvent.h"
#include "ui/hyperlink/LinkInfo.h"
#include "ui/hyperlink/TextHyperlink.h"

#include "kiln/engine/MonoBehaviour.h"

namespace LuaFramework::Bindings {

// Registers three classes inside the Hyperlink module. Each class has to be closed with EndClass
// before the next one begins, and the module after the last.
void BindHyperlink(LuaInterface::LuaState& state) {
    using Hyperlink::ClickLinkEvent;
    using Hyperlink::RegexPattern;
    using Hyperlink::TextHyperlink;
    state.BeginModule("Hyperlink");

    // Has no engine base class, so it is registered directly under the binding's root class, as
    // RegexPattern is below.
    state.BeginClass<ClickLinkEvent>("ClickLinkEvent", LuaInterface::LuaState::kRootClassName);
    Constructor<ClickLinkEvent>(state);
    Method<"AddListener", &ClickLinkEvent::AddListener>(state);
    Method<"RemoveListener", &ClickLinkEvent::RemoveListener>(state);
    Method<"RemoveAllListeners", &ClickLinkEvent::RemoveAllListeners>(state);
    Method<"Invoke", &ClickLinkEvent::Invoke>(state);
    state.EndClass();

    state.BeginClass<RegexPattern>("RegexPattern", LuaInterface::LuaState::kRootClassName);
    // Lets scripts create a pattern object themselves and then fill in its pattern field.
    Constructor<RegexPattern>(state);
    Field<"pattern", &RegexPattern::pattern>(state);
    state.EndClass();

    state.BeginClass<TextHyperlink, KilnEngine::MonoBehaviour>("TextHyperlink");
    // These accessors belong to UI::Text, but the class is registered with MonoBehaviour as its
    // base, so text has to be listed here.
    Property<"text", &KilnEngine::UI::Text::text, &KilnEngine::UI::Text::set_text>(state);
    Field<"linkRegexPattern", &TextHyperlink::linkRegexPattern>(state);
    Field<"underline", &TextHyperlink::underline>(state);
    Field<"underlineColor", &TextHyperlink::underlineColor>(state);
    Field<"hylinkColor", &TextHyperlink::hylinkColor>(state);
    // Goes through the getter and setter, unlike the fields above, which are bound directly to the
    // data members.
    Property<"onClickLink", &TextHyperlink::onClickLink, &TextHyperlink::set_onClickLink>(state);
    Method<"CleanLink", &TextHyperlink::CleanLink>(state);
    state.EndClass();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
