#include "kiln/engine/assets/Material.h"

namespace KilnEngine {

Material::Material(std::string shaderName) : m_Shader(std::move(shaderName)) {}

Material::Material(const Material& source)
    : Object(source), m_Shader(source.m_Shader), m_Properties(source.m_Properties), m_Keywords(source.m_Keywords) {}

const Material::Value* Material::FindValue(std::string_view name) const {
    auto it = m_Properties.find(name);
    return it == m_Properties.end() ? nullptr : &it->second;
}

bool Material::HasProperty(std::string_view name) const { return FindValue(name) != nullptr; }

void Material::SetFloat(std::string_view name, float value) { m_Properties.insert_or_assign(std::string(name), value); }

float Material::GetFloat(std::string_view name) const {
    const Value* value = FindValue(name);
    if (const float* f = value ? std::get_if<float>(value) : nullptr) return *f;
    return 0.0f;
}

void Material::SetColor(std::string_view name, const Color& value) {
    m_Properties.insert_or_assign(std::string(name), value);
}

Color Material::GetColor(std::string_view name) const {
    const Value* value = FindValue(name);
    if (!value) return {};
    if (const Color* c = std::get_if<Color>(value)) return *c;
    if (const Vector4* v = std::get_if<Vector4>(value)) return Color(*v); // colours and vectors share storage in the engine
    return {};
}

void Material::SetVector(std::string_view name, const Vector4& value) {
    m_Properties.insert_or_assign(std::string(name), value);
}

Vector4 Material::GetVector(std::string_view name) const {
    const Value* value = FindValue(name);
    if (!value) return {};
    if (const Vector4* v = std::get_if<Vector4>(value)) return *v;
    if (const Color* c = std::get_if<Color>(value)) return Vector4(c->r, c->g, c->b, c->a);
    return {};
}

void Material::SetTexture(std::string_view name, const Ref<Texture2D>& value) {
    m_Properties.insert_or_assign(std::string(name), value);
}

Ref<Texture2D> Material::GetTexture(std::string_view name) const {
    const Value* value = FindValue(name);
    if (const Ref<Texture2D>* t = value ? std::get_if<Ref<Texture2D>>(value) : nullptr) return *t;
    return {};
}

void Material::EnableKeyword(std::string_view keyword) {
    if (!keyword.empty()) m_Keywords.emplace(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = m_Keywords.find(keyword);
    if (it != m_Keywords.end()) m_Keywords.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return m_Keywords.find(keyword) != m_Keywords.end(); }

std::vector<std::string> Material::shaderKeywords() const { return {m_Keywords.begin(), m_Keywords.end()}; }

std::vector<std::string> Material::GetPropertyNames() const {
    std::vector<std::string> names;
    names.reserve(m_Properties.size());
    for (const auto& entry : m_Properties) names.push_back(entry.first);
    return names;
}

} // namespace KilnEngine
