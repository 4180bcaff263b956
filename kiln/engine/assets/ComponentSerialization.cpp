/*
 * Keeps the process-wide registry that maps serialized type names and ComponentType objects to
 * shared field lists, and asset type names to asset types. Public calls reach it through State(),
 * which loads the engine's own registrations on first use. RegisterType validates everything
 * before it changes the maps, and the lookups hand out shared entries that outlive a later
 * replacement or removal. RemapReferences uses the same entries to retarget a copied component's
 * references.
 */
#include "kiln/engine/assets/ComponentSerialization.h"

#include "kiln/engine/ObjectRemap.h"

#include <map>
#include <set>
#include <unordered_map>

namespace KilnEngine {

namespace detail {
// ComponentSerializationBuiltins.cpp
void RegisterBuiltinComponentSerialization();
void RegisterBuiltinAssetTypes(std::map<std::string, const AssetType*, std::less<>>& types);
} // namespace detail

namespace {

// byName and byType index the same entries, so a change to one must be matched in the other.
// assetTypes is separate and holds bare pointers, so those types must outlive the registry.
struct Registry {
    std::map<std::string, ComponentSerialization::Entry, std::less<>> byName;
    std::unordered_map<const ComponentType*, ComponentSerialization::Entry> byType;
    std::map<std::string, const AssetType*, std::less<>> assetTypes;
    bool builtinsLoaded = false;
};

// Never freed: components may be copied during static destruction.
Registry& RawState() {
    static auto* registry = new Registry();
    return *registry;
}

Registry& State() {
    Registry& registry = RawState();
    if (!registry.builtinsLoaded) {
        registry.builtinsLoaded = true; // first: the built-ins register through here
        // Goes first so the built-in asset types hold their names before component fields add
        // theirs; RegisterType does not overwrite a name already present.
        detail::RegisterBuiltinAssetTypes(registry.assetTypes);
        detail::RegisterBuiltinComponentSerialization();
    }
    return registry;
}

// Throws before RegisterType has changed anything. remap and referencedType may stay unset, as
// they apply only to some value types. The views in seen point into the fields' own names, which
// stay put during the loop.
void CheckFields(const std::string& typeName, const std::vector<SerializedField>& fields) {
    std::set<std::string_view> seen;
    for (const SerializedField& field : fields) {
        if (field.name.empty())
            throw System::ArgumentException("Component type '" + typeName + "' has a field without a name");
        if (!field.write || !field.read || !field.apply)
            throw System::ArgumentException("Field '" + field.name + "' of component type '" + typeName +
                                            "' lacks its write, read or apply step");
        if (!seen.insert(field.name).second)
            throw System::ArgumentException("Component type '" + typeName + "' lists the field '" + field.name +
                                            "' twice");
    }
}

} // namespace

// The result points into this entry's list, so the caller must keep the entry alive while using
// it.
const SerializedField* SerializedComponentType::FindField(std::string_view fieldName) const {
    for (const SerializedField& field : m_Fields)
        if (field.name == fieldName) return &field;
    return nullptr;
}

ComponentSerialization::Entry ComponentSerialization::RegisterType(const ComponentType& type, std::string typeName,
                                                                   std::vector<SerializedField> fields) {
    Registry& registry = State();
    if (typeName.empty()) throw System::ArgumentException("A serialized component type needs a name");
    if (!type.CanCreate())
        throw System::ArgumentException("Component type " + type.name() + " can't be serialized as '" + typeName +
                                        "': it has no factory to create it with");
    CheckFields(typeName, fields);
    // The two checks keep name and type one to one. If Door is registered as "Game.Door", another
    // type under that name fails here, and Door under "Game.Gate" fails the next check. Door as
    // "Game.Door" again passes both and replaces its entry.
    if (auto taken = registry.byName.find(typeName);
        taken != registry.byName.end() && &taken->second->componentType() != &type)
        throw System::ArgumentException("The serialized type name '" + typeName + "' is already taken by " +
                                        taken->second->componentType().name());
    if (auto known = registry.byType.find(&type); known != registry.byType.end() && known->second->name() != typeName)
        throw System::ArgumentException("Component type " + type.name() + " is already serialized as '" +
                                        known->second->name() + "'");

    // Must run before fields is moved into the entry below. The first asset type seen under a name
    // is kept.
    for (const SerializedField& field : fields)
        if (field.referencedType) registry.assetTypes.try_emplace(field.referencedType->name(), field.referencedType);
    auto entry = std::make_shared<const SerializedComponentType>(typeName, type, std::move(fields));
    // Replaces only the registry's pointer; holders of the old entry keep the field list they
    // already have.
    registry.byName.insert_or_assign(typeName, entry);
    registry.byType.insert_or_assign(&type, entry);
    return entry;
}

bool ComponentSerialization::Unregister(std::string_view typeName) {
    Registry& registry = State();
    auto it = registry.byName.find(typeName);
    if (it == registry.byName.end()) return false;
    // Erased first, because the byType key is read from the entry that byName still holds. Asset
    // types declared by its fields stay registered.
    registry.byType.erase(&it->second->componentType());
    registry.byName.erase(it);
    return true;
}

ComponentSerialization::Entry ComponentSerialization::Find(std::string_view typeName) {
    Registry& registry = State();
    auto it = registry.byName.find(typeName);
    return it == registry.byName.end() ? nullptr : it->second;
}

ComponentSerialization::Entry ComponentSerialization::Find(const ComponentType& type) {
    Registry& registry = State();
    auto it = registry.byType.find(&type);
    return it == registry.byType.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentSerialization::GetRegisteredTypeNames() {
    std::vector<std::string> names;
    for (const auto& entry : State().byName) names.push_back(entry.first);
    return names;
}

const AssetType& ComponentSerialization::FindAssetType(std::string_view assetTypeName) {
    Registry& registry = State();
    auto it = registry.assetTypes.find(assetTypeName);
    return it == registry.assetTypes.end() ? AssetType::Any() : *it->second;
}

void ComponentSerialization::RemapReferences(Component& component, const ObjectRemap& remap) {
    const ComponentType* type = component.componentType();
    if (!type) return;
    // The lookup uses this exact ComponentType, not its bases, and an unregistered type is left
    // unchanged. The local shared pointer keeps the field list alive even if a setter run by remap
    // replaces the registration.
    const Entry entry = Find(*type);
    if (!entry) return;
    for (const SerializedField& field : entry->fields())
        if (field.remap) field.remap(component, remap);
}

void ComponentSerialization::ResetForTests() {
    // RawState rather than State, so built-ins are not loaded just to be cleared. With the flag
    // reset, the State() call at the end registers them again at once.
    Registry& registry = RawState();
    registry.byName.clear();
    registry.byType.clear();
    registry.assetTypes.clear();
    registry.builtinsLoaded = false;
    State();
}

// Reached from As when its dynamic_cast fails, for example when one type's field is applied to an
// unrelated component.
void ComponentSerialization::ThrowWrongComponent(const Component& component, const std::string& expected) {
    throw System::InvalidOperationException("A serialized field of " + expected + " was used on " +
                                            component.GetTypeName() + ", which is not one");
}

} // namespace KilnEngine
