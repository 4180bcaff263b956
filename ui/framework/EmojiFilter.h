#pragma once
// EmojiFilter: strips emoji from the input field on its object as the user
// types (CSToLua.FilterEmoji of each new value). When it goes it removes only
// its own listener, so the game's handlers on a living field stay. Main
// thread only.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/InputField.h"

#include <string>

namespace LuaFramework {

class EmojiFilter : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaFramework.EmojiFilter";
    EmojiFilter() = default;
    // A copy listens to nothing until it starts.
    EmojiFilter(const EmojiFilter& other) : MonoBehaviour(other) {}

    void Start() override;
    void OnDestroy() override;

private:
    void OnValueChanged(const std::string& value);

    KilnEngine::Ref<KilnEngine::UI::InputField> m_inputField;
    System::Action<std::string> m_Listener;
};

} // namespace LuaFramework
