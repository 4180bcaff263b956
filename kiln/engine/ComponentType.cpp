/*
 * Keeps one process-wide registry of component descriptors, indexed by name and, for C++ classes,
 * by type. C++ classes enter through RegisterCppComponentType, which settles a name clash by
 * picking another name; types made at run time enter through Register, which throws instead. One
 * mutex guards the indexes and renames, while creating and cloning go straight to the descriptor's
 * function pointers without it.
 */
#include "kiln/engine/ComponentType.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Component.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/detail/TypeName.h"

#include <atomic>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace KilnEngine {

// Descriptors live for the process: TypeOf<T>() hands out references to them.
struct ComponentTypeRegistry {
    std::mutex lock;
    // unique_ptr keeps each descriptor at a fixed address while the vector grows; both maps and
    // the references held by TypeOf point at it.
    std::vector<std::unique_ptr<ComponentType>> types;
    std::map<std::string, ComponentType*, std::less<>> byName;
    std::unordered_map<std::type_index, ComponentType*> byCppType;

    static ComponentTypeRegistry& Instance() {
        static ComponentTypeRegistry* registry = new ComponentTypeRegistry(); // TypeOf refs outlive statics
        return *registry;
    }

    // The caller must hold lock and have checked that the name is free, since byName[...] would
    // silently redirect a taken name to the new type.
    ComponentType& Add(ComponentType::Description description) {
        types.push_back(std::make_unique<ComponentType>(std::move(description)));
        ComponentType& type = *types.back();
        byName[type.m_Desc.name] = &type;
        if (type.m_Desc.cppType) byCppType[std::type_index(*type.m_Desc.cppType)] = &type;
        return type;
    }
};

ComponentType::ComponentType(Description description) : m_Desc(std::move(description)) {
    // Reads m_Desc because description has already been moved from. The pointer is mandatory
    // because isInstance() calls it without checking it.
    if (!m_Desc.isInstance) throw System::ArgumentNullException("ComponentType '" + m_Desc.name + "' needs isInstance");
}

std::unique_ptr<Component> ComponentType::Create() const {
    if (!m_Desc.create)
        throw System::NotSupportedException("Component type '" + m_Desc.name + "' can't be created by type");
    return m_Desc.create();
}

// original must really be of this type: the clone function made for C++ classes uses an unchecked
// static_cast.
std::unique_ptr<Component> ComponentType::Clone(const Component& original) const {
    if (!m_Desc.clone) throw System::NotSupportedException("Component type '" + m_Desc.name + "' can't be copied");
    return m_Desc.clone(original);
}

const ComponentType* ComponentType::Find(std::string_view name) {
    auto& registry = ComponentTypeRegistry::Instance();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.byName.find(name);
    return it == registry.byName.end() ? nullptr : it->second;
}

const ComponentType& ComponentType::Register(Description description) {
    auto& registry = ComponentTypeRegistry::Instance();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (description.name.empty()) throw System::ArgumentException("A component type needs a name");
    if (registry.byName.count(description.name))
        throw System::ArgumentException("Component type name '" + description.name + "' is already registered");
    // With no cppType the descriptor stays out of byCppType, and ComponentCast uses a plain
    // dynamic_cast for its instances instead of the memo.
    description.cppType = nullptr;
    return registry.Add(std::move(description));
}

void ComponentType::Rename(const ComponentType& type, std::string name) {
    auto& registry = ComponentTypeRegistry::Instance();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Must come before the duplicate check, which would find the type's own entry and throw.
    if (name == type.m_Desc.name) return;
    if (name.empty()) throw System::ArgumentException("A component type needs a name");
    if (registry.byName.count(name))
        throw System::ArgumentException("Component type name '" + name + "' is already registered");
    auto& mutableType = const_cast<ComponentType&>(type);
    registry.byName.erase(mutableType.m_Desc.name);
    mutableType.m_Desc.name = std::move(name);
    registry.byName[mutableType.m_Desc.name] = &mutableType;
}

namespace detail {

std::string ReadableTypeNameOf(const std::type_info& type) { return ReadableTypeName(type); }

uint32_t NextCastTarget() noexcept {
    static std::atomic<uint32_t> s_Next{0};
    // Ids index the memo vectors, so they start at 0 and stay dense. Relaxed order is enough
    // because only uniqueness matters.
    return s_Next.fetch_add(1, std::memory_order_relaxed);
}

const ComponentType& RegisterCppComponentType(ComponentType::Description description) {
    auto& registry = ComponentTypeRegistry::Instance();
    std::string clash;
    const ComponentType* result = nullptr;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        auto known = registry.byCppType.find(std::type_index(*description.cppType));
        if (known != registry.byCppType.end()) return *known->second;
        if (registry.byName.count(description.name)) {
            clash = description.name;
            description.name = ReadableTypeName(*description.cppType);
            // With 12 types registered and "Game.Foo" taken as well, the name becomes
            // "Game.Foo#12".
            if (registry.byName.count(description.name)) description.name += "#" + std::to_string(registry.types.size());
        }
        result = &registry.Add(std::move(description));
    }
    // Logged after the lock is released: log handlers run on this thread, and one that looks up a
    // component type would lock the same mutex again.
    if (!clash.empty())
        Debug::LogWarning("Component type name '" + clash + "' is taken; registered as '" + result->name() +
                          "' (declare TypeName in the class itself)");
    return *result;
}

} // namespace detail
} // namespace KilnEngine
