/*
 * Keeps a material's state as plain data: a shader name, a queue number, a map from property name
 * to one typed value, and a set of keywords. Setters go through SetValue and getters through
 * FindValue, so the rules for replacing and missing values sit in one place. The overloads taking
 * an id turn it into a name and forward to the string versions. The shader itself is looked up by
 * name when asked for.
 */
#include "kiln/engine/assets/Material.h"

#include "kiln/engine/render/Shader.h"

namespace KilnEngine {

namespace {
// SetValue copies the text when it adds a key, so the view has to last only for the forwarded
// call.
std::string_view NameOf(int nameID) { return Shader::IDToPropertyName(nameID); }
} // namespace

Material::Material(std::string shaderName) : m_Shader(std::move(shaderName)) {}

// The material takes the shader's name as its own object name too, with the same fallback for
// null.
Material::Material(const Ref<Shader>& shader)
    : Object(shader ? shader->name() : std::string(Shader::UIDefault)),
      m_Shader(shader ? shader->name() : std::string(Shader::UIDefault)) {}

// Texture properties are copied as references, so both materials point at the same textures.
Material::Material(const Material& source)
    : Object(source),
      m_Shader(source.m_Shader),
      m_RenderQueue(source.m_RenderQueue),
      m_Properties(source.m_Properties),
      m_Keywords(source.m_Keywords) {}

// Looked up on each call, so the result can change as shaders come and go while m_Shader stays the
// same.
Ref<Shader> Material::shader() const { return Shader::Find(m_Shader); }

void Material::set_shader(const Ref<Shader>& value) {
    // Null selects the default shader instead of clearing the name. Properties, keywords and queue
    // are kept.
    m_Shader = value ? value->name() : std::string(Shader::UIDefault);
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    if (&other == this) return;
    // The object's own name is not taken over, unlike in the copy constructor.
    m_Shader = other.m_Shader;
    m_RenderQueue = other.m_RenderQueue;
    m_Properties = other.m_Properties;
    m_Keywords = other.m_Keywords;
}

bool Material::HasProperty(int nameID) const { return HasProperty(NameOf(nameID)); }
void Material::SetFloat(int nameID, float value) { SetFloat(NameOf(nameID), value); }
float Material::GetFloat(int nameID) const { return GetFloat(NameOf(nameID)); }
void Material::SetColor(int nameID, const Color& value) { SetColor(NameOf(nameID), value); }
Color Material::GetColor(int nameID) const { return GetColor(NameOf(nameID)); }
void Material::SetVector(int nameID, const Vector4& value) { SetVector(NameOf(nameID), value); }
Vector4 Material::GetVector(int nameID) const { return GetVector(NameOf(nameID)); }
void Material::SetTexture(int nameID, const Ref<Texture2D>& value) { SetTexture(NameOf(nameID), value); }
Ref<Texture2D> Material::GetTexture(int nameID) const { return GetTexture(NameOf(nameID)); }

const Material::Value* Material::FindValue(std::string_view name) const {
    auto it = m_Properties.find(name);
    return it == m_Properties.end() ? nullptr : &it->second;
}

// Assigning can change the kind held: after SetColor and then SetFloat on one name, GetColor gives
// the default Color.
void Material::SetValue(std::string_view name, Value value) {
    // A name already set is found without making a key (steady writes allocate nothing).
    auto it = m_Properties.find(name);
    if (it != m_Properties.end()) it->second = std::move(value);
    else m_Properties.emplace(std::string(name), std::move(value));
}

bool Material::HasProperty(std::string_view name) const { return FindValue(name) != nullptr; }

// SetInt also stores through here, so integers are exact only up to 2^24: 16777217 reads back as
// 16777216.
void Material::SetFloat(std::string_view name, float value) { SetValue(name, value); }

float Material::GetFloat(std::string_view name) const {
    const Value* value = FindValue(name);
    // An unset name and a value of another kind both end in 0.
    if (const float* f = value ? std::get_if<float>(value) : nullptr) return *f;
    return 0.0f;
}

void Material::SetColor(std::string_view name, const Color& value) {
    SetValue(name, value);
}

Color Material::GetColor(std::string_view name) const {
    const Value* value = FindValue(name);
    if (!value) return {};
    if (const Color* c = std::get_if<Color>(value)) return *c;
    if (const Vector4* v = std::get_if<Vector4>(value)) return Color(*v); // colours and vectors share storage in the engine
    return {};
}

void Material::SetVector(std::string_view name, const Vector4& value) {
    SetValue(name, value);
}

Vector4 Material::GetVector(std::string_view name) const {
    const Value* value = FindValue(name);
    if (!value) return {};
    if (const Vector4* v = std::get_if<Vector4>(value)) return *v;
    // Mirrors GetColor: a colour (1, 0.5, 0, 1) reads as the vector with those components in
    // order.
    if (const Color* c = std::get_if<Color>(value)) return Vector4(c->r, c->g, c->b, c->a);
    return {};
}

void Material::SetTexture(std::string_view name, const Ref<Texture2D>& value) {
    SetValue(name, value);
}

Ref<Texture2D> Material::GetTexture(std::string_view name) const {
    const Value* value = FindValue(name);
    if (const Ref<Texture2D>* t = value ? std::get_if<Ref<Texture2D>>(value) : nullptr) return *t;
    return {};
}

void Material::EnableKeyword(std::string_view keyword) {
    // An empty keyword is ignored, and enabling one twice keeps a single entry.
    if (!keyword.empty()) m_Keywords.emplace(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    // Found first and erased by iterator, which lets a string_view be used without building a
    // string; an unknown keyword changes nothing.
    auto it = m_Keywords.find(keyword);
    if (it != m_Keywords.end()) m_Keywords.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return m_Keywords.find(keyword) != m_Keywords.end(); }

// The braces pick the iterator-range constructor here, since set iterators don't convert to
// strings.
std::vector<std::string> Material::shaderKeywords() const { return {m_Keywords.begin(), m_Keywords.end()}; }

std::vector<std::string> Material::GetPropertyNames() const {
    std::vector<std::string> names;
    names.reserve(m_Properties.size());
    // Names are copied, so the list stays valid when properties change later.
    for (const auto& entry : m_Properties) names.push_back(entry.first);
    return names;
}

} // namespace KilnEngine
