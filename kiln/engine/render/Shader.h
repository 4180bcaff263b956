#pragma once
// Shader: a named way of drawing, as materials refer to it. The engine has
// "UI/Default" (UI graphics, texts), "UI/Default Font" and "Sprites/Default"
// built in; shader assets loaded from bundles (type "Shader", their text is
// the shader's name) are found by name as well. Find gives the same object
// for a name while it lives; an unknown name gives null.
//
// What a shader does on screen is the software screen view's business: it
// draws each material through the drawing rule registered for its shader's
// name (ScreenView.h), which is how content shaders keep working here.
//
// PropertyToID turns a property name into a number that stays the same for
// the process (ids are never reused), so code can set properties by id.

#include "kiln/engine/Object.h"

#include <string>
#include <string_view>

namespace KilnEngine {

class Shader : public Object {
public:
    static constexpr const char* AssetTypeName = "Shader";
    static constexpr const char* UIDefault = "UI/Default";
    static constexpr const char* UIDefaultFont = "UI/Default Font";
    static constexpr const char* SpritesDefault = "Sprites/Default";

    explicit Shader(std::string name) : Object(std::move(name)) {}

    std::string GetTypeName() const override { return "KilnEngine.Shader"; }
    bool isSupported() const noexcept { return true; }

    static Ref<Shader> Find(std::string_view name);
    static int PropertyToID(std::string_view name);
    // The name of an id PropertyToID gave; empty for any other number.
    static const std::string& IDToPropertyName(int id);
};

} // namespace KilnEngine
