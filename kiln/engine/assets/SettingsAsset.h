#pragma once
// Settings assets: data objects whose serialized values are read from a
// bundle (UpdatableGameConfig, the developer server list, ...). The stored
// form is JSON of a record with a System::Json schema; the record type is
// registered under its stored type name with
// AssetTypeRegistry::RegisterSettings<T>("UpdatableGameConfig").

#include "kiln/engine/Object.h"

#include <string>
#include <utility>

namespace KilnEngine {

// Base of every settings asset, so code can find them without the record type.
class ScriptableAsset : public Object {
public:
    static constexpr const char* AssetTypeName = "ScriptableObject";

    explicit ScriptableAsset(std::string typeName) : m_SettingsType(std::move(typeName)) {}
    // The type name the asset was stored under.
    const std::string& settingsType() const noexcept { return m_SettingsType; }
    std::string GetTypeName() const override { return m_SettingsType; }

private:
    std::string m_SettingsType;
};

template <class T>
class SettingsAsset : public ScriptableAsset {
public:
    static constexpr const char* AssetTypeName = "SettingsAsset";

    SettingsAsset(std::string typeName, T value) : ScriptableAsset(std::move(typeName)), m_Value(std::move(value)) {}

    const T& value() const noexcept { return m_Value; }
    T& value() noexcept { return m_Value; }

private:
    T m_Value;
};

} // namespace KilnEngine
