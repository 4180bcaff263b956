/*
 * Maps each property name to one value that is a float, a colour, a vector or a texture reference.
 * The setters end in Set and the lookups by name end in a search of the same map, so a name has
 * one entry whichever overload is used.
 */
#pragma once
// MaterialPropertyBlock: property values a renderer draws with on top of
// its materials, without making material copies (a tint per object). A
// value, copied into a renderer by SetPropertyBlock.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Vector4.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace KilnEngine {

class MaterialPropertyBlock {
public:
    bool isEmpty() const noexcept { return m_Values.empty(); }
    void Clear() { m_Values.clear(); }
    bool HasProperty(std::string_view name) const { return m_Values.find(name) != m_Values.end(); }
    bool HasProperty(int nameID) const;

    void SetFloat(std::string_view name, float value) { Set(name, value); }
    void SetFloat(int nameID, float value);
    // Stored as a float, so whole numbers beyond 2^24 can change: 16777217 is kept as 16777216.
    void SetInt(std::string_view name, int value) { Set(name, static_cast<float>(value)); }
    void SetColor(std::string_view name, const Color& value) { Set(name, value); }
    void SetColor(int nameID, const Color& value);
    void SetVector(std::string_view name, const Vector4& value) { Set(name, value); }
    void SetVector(int nameID, const Vector4& value);
    void SetTexture(std::string_view name, const Ref<Texture2D>& value) { Set(name, value); }
    void SetTexture(int nameID, const Ref<Texture2D>& value);

    // The kind's zero value when not set (as Material's getters).
    float GetFloat(std::string_view name) const;
    float GetFloat(int nameID) const;
    // The cast drops the fraction towards zero, so a stored 2.7 reads as 2.
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    Color GetColor(std::string_view name) const;
    Color GetColor(int nameID) const;
    Vector4 GetVector(std::string_view name) const;
    Vector4 GetVector(int nameID) const;
    Ref<Texture2D> GetTexture(std::string_view name) const;
    Ref<Texture2D> GetTexture(int nameID) const;

private:
    using Value = std::variant<float, Color, Vector4, Ref<Texture2D>>;
    // Replaces the kind along with the value: a float set under a colour's name removes the
    // colour.
    void Set(std::string_view name, Value value) { m_Values.insert_or_assign(std::string(name), std::move(value)); }
    // The pointer aims into the map, so it must not be used after Clear.
    const Value* Find(std::string_view name) const {
        auto it = m_Values.find(name);
        return it == m_Values.end() ? nullptr : &it->second;
    }

    // std::less<> lets find compare a string_view directly, without building a std::string per
    // lookup.
    std::map<std::string, Value, std::less<>> m_Values;
};

} // namespace KilnEngine
