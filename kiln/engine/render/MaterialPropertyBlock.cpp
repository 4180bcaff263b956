/*
 * Holds the overloads that take a property ID and the typed getters. An ID is turned into its name
 * and forwarded to the string overload, so both forms reach the same entry. Getters read through
 * Find and fall back to a default when the name is absent or its value has a kind they can't use.
 */
#include "kiln/engine/render/MaterialPropertyBlock.h"

#include "kiln/engine/render/Shader.h"

namespace KilnEngine {

namespace {
std::string_view NameOf(int nameID) { return Shader::IDToPropertyName(nameID); }
} // namespace

bool MaterialPropertyBlock::HasProperty(int nameID) const { return HasProperty(NameOf(nameID)); }
void MaterialPropertyBlock::SetFloat(int nameID, float value) { SetFloat(NameOf(nameID), value); }
void MaterialPropertyBlock::SetColor(int nameID, const Color& value) { SetColor(NameOf(nameID), value); }
void MaterialPropertyBlock::SetVector(int nameID, const Vector4& value) { SetVector(NameOf(nameID), value); }
void MaterialPropertyBlock::SetTexture(int nameID, const Ref<Texture2D>& value) { SetTexture(NameOf(nameID), value); }

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    const Value* v = Find(name);
    // get_if gives null for another kind, so a name that holds a colour reads as 0 here instead of
    // throwing.
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : 0.0f;
}
float MaterialPropertyBlock::GetFloat(int nameID) const { return GetFloat(NameOf(nameID)); }

Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    const Value* v = Find(name);
    if (!v) return {};
    if (const Color* c = std::get_if<Color>(v)) return *c;
    // Colours and vectors are readable as each other, so either setter serves either getter; a
    // float or texture entry still gives the default.
    if (const Vector4* vec = std::get_if<Vector4>(v)) return Color(*vec);
    return {};
}
Color MaterialPropertyBlock::GetColor(int nameID) const { return GetColor(NameOf(nameID)); }

Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
    const Value* v = Find(name);
    if (!v) return {};
    if (const Vector4* vec = std::get_if<Vector4>(v)) return *vec;
    if (const Color* c = std::get_if<Color>(v)) return Vector4(c->r, c->g, c->b, c->a);
    return {};
}
Vector4 MaterialPropertyBlock::GetVector(int nameID) const { return GetVector(NameOf(nameID)); }

Ref<Texture2D> MaterialPropertyBlock::GetTexture(std::string_view name) const {
    const Value* v = Find(name);
    const Ref<Texture2D>* t = v ? std::get_if<Ref<Texture2D>>(v) : nullptr;
    // An empty reference stands for both an absent name and a value that is not a texture.
    return t ? *t : Ref<Texture2D>();
}
Ref<Texture2D> MaterialPropertyBlock::GetTexture(int nameID) const { return GetTexture(NameOf(nameID)); }

} // namespace KilnEngine
