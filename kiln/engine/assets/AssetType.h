#pragma once
// AssetType: a runtime descriptor of an asset class, so code that only has a
// type object (the Lua layer, AssetItem.LoadAsset(name, type)) can ask a
// bundle for an asset of that type.
//
// AssetType::Of<T>() names T after `static constexpr const char* AssetTypeName`
// when T declares one (the built-in assets do: "TextAsset", "Texture2D", ...),
// else after its readable C++ name. The check is a dynamic_cast, so a base
// type (Object, AssetType::Any()) accepts every asset.

#include "kiln/engine/Object.h"
#include "kiln/engine/detail/TypeName.h"

#include <string>
#include <typeinfo>

namespace KilnEngine {

class AssetType {
public:
    using IsInstanceFn = bool (*)(const Object* object);

    AssetType(std::string name, IsInstanceFn isInstance) : m_Name(std::move(name)), m_IsInstance(isInstance) {}

    const std::string& name() const noexcept { return m_Name; }
    bool IsInstance(const Object* object) const { return object && m_IsInstance(object); }
    // True for the descriptor of Object itself.
    bool IsAny() const noexcept { return m_IsInstance == &AnyInstance; }

    template <class T>
    static const AssetType& Of() {
        static const AssetType type(NameOf<T>(), [](const Object* object) {
            return dynamic_cast<const T*>(object) != nullptr;
        });
        return type;
    }
    static const AssetType& Any() {
        static const AssetType type("Object", &AnyInstance);
        return type;
    }

    friend bool operator==(const AssetType& a, const AssetType& b) noexcept { return &a == &b; }

private:
    static bool AnyInstance(const Object* object) { return object != nullptr; }

    template <class T>
    static std::string NameOf() {
        if constexpr (requires { T::AssetTypeName; }) {
            return T::AssetTypeName;
        } else {
            return detail::ReadableTypeName(typeid(T));
        }
    }

    std::string m_Name;
    IsInstanceFn m_IsInstance;
};

template <>
inline const AssetType& AssetType::Of<Object>() {
    return Any();
}

} // namespace KilnEngine
