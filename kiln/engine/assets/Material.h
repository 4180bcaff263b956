#pragma once
// Material: a shader (by name) with named properties and keywords, as
// renderers and UI effects set them. Property names are shared across kinds
// the way the engine treats them: one name holds one value, and setting a
// float on a name that held a colour replaces it. Getting a property that is
// not set gives the kind's zero value (black for colours, null for textures).
//
// Textures are referred to, not owned: a destroyed texture reads null.

#include "kiln/engine/Object.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector4.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace KilnEngine {

class Shader;

class Material : public Object {
public:
    static constexpr const char* AssetTypeName = "Material";
    static constexpr std::string_view MainTextureProperty = "_MainTex";
    static constexpr std::string_view ColorProperty = "_Color";

    explicit Material(std::string shaderName);
    // A null shader draws as "UI/Default".
    explicit Material(const Ref<Shader>& shader);
    // A copy of another material's shader, properties and keywords.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    const std::string& shaderName() const noexcept { return m_Shader; }
    void set_shaderName(std::string value) { m_Shader = std::move(value); }
    // The shader of that name (Shader::Find); null when none is loaded.
    Ref<Shader> shader() const;
    void set_shader(const Ref<Shader>& value);
    // Takes over another material's shader, properties and keywords.
    void CopyPropertiesFromMaterial(const Material& other);
    int renderQueue() const noexcept { return m_RenderQueue; }
    void set_renderQueue(int value) noexcept { m_RenderQueue = value; }

    bool HasProperty(std::string_view name) const;
    bool HasProperty(int nameID) const;

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    void SetColor(std::string_view name, const Color& value);
    Color GetColor(std::string_view name) const;
    void SetVector(std::string_view name, const Vector4& value);
    Vector4 GetVector(std::string_view name) const;
    void SetTexture(std::string_view name, const Ref<Texture2D>& value);
    Ref<Texture2D> GetTexture(std::string_view name) const;

    // By Shader::PropertyToID ids.
    void SetFloat(int nameID, float value);
    float GetFloat(int nameID) const;
    void SetInt(int nameID, int value) { SetFloat(nameID, static_cast<float>(value)); }
    int GetInt(int nameID) const { return static_cast<int>(GetFloat(nameID)); }
    void SetColor(int nameID, const Color& value);
    Color GetColor(int nameID) const;
    void SetVector(int nameID, const Vector4& value);
    Vector4 GetVector(int nameID) const;
    void SetTexture(int nameID, const Ref<Texture2D>& value);
    Ref<Texture2D> GetTexture(int nameID) const;

    // The "_Color" and "_MainTex" shortcuts.
    Color color() const { return GetColor(ColorProperty); }
    void set_color(const Color& value) { SetColor(ColorProperty, value); }
    Ref<Texture2D> mainTexture() const { return GetTexture(MainTextureProperty); }
    void set_mainTexture(const Ref<Texture2D>& value) { SetTexture(MainTextureProperty, value); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    // Sorted.
    std::vector<std::string> shaderKeywords() const;

    // Names of every property set, sorted.
    std::vector<std::string> GetPropertyNames() const;

private:
    using Value = std::variant<float, Color, Vector4, Ref<Texture2D>>;
    const Value* FindValue(std::string_view name) const;
    void SetValue(std::string_view name, Value value);

    std::string m_Shader;
    int m_RenderQueue = -1; // from the shader
    std::map<std::string, Value, std::less<>> m_Properties;
    std::set<std::string, std::less<>> m_Keywords;
};

} // namespace KilnEngine
