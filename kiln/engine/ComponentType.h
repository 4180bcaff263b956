#pragma once
// ComponentType: a runtime descriptor of a component class, so code that only
// has a type object (the Lua layer) can add and find components.
//
// TypeOf<T>() registers T on first use. Its name is T::TypeName when T
// declares `static constexpr const char* TypeName = "UC.Foo";`, else the
// readable C++ name ("Game.Foo" for Game::Foo). Declare TypeName in every
// class that wants one: a derived class that only inherits its base's
// TypeName would clash with it, which the registry reports with a warning and
// resolves by giving the latecomer its C++ name.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace KilnEngine {

class Component;
class MonoBehaviour;
class Transform;

// Per-frame hooks a behaviour takes part in. Only behaviours whose class
// overrides Update/LateUpdate/FixedUpdate are put on the frame lists.
enum FrameHook : uint8_t {
    FrameHookNone = 0,
    FrameHookUpdate = 1 << 0,
    FrameHookLateUpdate = 1 << 1,
    FrameHookFixedUpdate = 1 << 2,
};

class ComponentType {
public:
    using IsInstanceFn = bool (*)(const Component* component);
    using CreateFn = std::unique_ptr<Component> (*)();
    using CloneFn = std::unique_ptr<Component> (*)(const Component& original);

    struct Description {
        std::string name;
        const std::type_info* cppType = nullptr; // null for types made at run time
        IsInstanceFn isInstance = nullptr;
        CreateFn create = nullptr;               // optional
        CloneFn clone = nullptr;                 // optional; Instantiate needs it
        uint8_t frameHooks = FrameHookNone;
        bool isTransform = false;                // replaces the object's Transform when added
    };

    explicit ComponentType(Description description);

    const std::string& name() const noexcept { return m_Desc.name; }
    bool isInstance(const Component* component) const { return component && m_Desc.isInstance(component); }
    bool CanCreate() const noexcept { return m_Desc.create != nullptr; }
    // A new, unattached component; System::NotSupportedException without a factory.
    std::unique_ptr<Component> Create() const;
    bool CanClone() const noexcept { return m_Desc.clone != nullptr; }
    std::unique_ptr<Component> Clone(const Component& original) const;
    uint8_t frameHooks() const noexcept { return m_Desc.frameHooks; }
    bool isTransform() const noexcept { return m_Desc.isTransform; }
    const std::type_info* cppType() const noexcept { return m_Desc.cppType; }

    // Registered type by name, or nullptr.
    static const ComponentType* Find(std::string_view name);
    // Registers a descriptor built at run time; the registry keeps it for the
    // life of the process. A taken name gets an ArgumentException.
    static const ComponentType& Register(Description description);
    // Renames a registered type (the name Lua sees); a taken name gets an
    // ArgumentException.
    static void Rename(const ComponentType& type, std::string name);

    // What casting an instance of this C++ type to a cast target gave (see
    // ComponentCast in Component.h); main thread only, like the lookups.
    struct CastMemo {
        enum State : uint8_t { Unknown, IsA, NotA };
        State state = Unknown;
        std::ptrdiff_t offset = 0;
    };
    CastMemo& castMemo(uint32_t target) const {
        if (target >= m_CastMemos.size()) m_CastMemos.resize(target + 1);
        return m_CastMemos[target];
    }

private:
    friend struct ComponentTypeRegistry;
    Description m_Desc;
    mutable std::vector<CastMemo> m_CastMemos;
};

namespace detail {

// Registers a C++ type's descriptor (at most once per type_info).
const ComponentType& RegisterCppComponentType(ComponentType::Description description);
std::string ReadableTypeNameOf(const std::type_info& type);

// A dense id per cast target class, for ComponentType::castMemo.
uint32_t NextCastTarget() noexcept;
template <class T>
uint32_t CastTargetOf() noexcept {
    static const uint32_t id = NextCastTarget();
    return id;
}

template <class T>
constexpr bool kDeclaresTypeName = requires { T::TypeName; };

// Whether T's class chain overrides a MonoBehaviour hook. An override that
// is not public can't be named here, which also means it exists.
#define KILN_OVERRIDES_HOOK(Hook)                                                        \
    template <class T>                                                                   \
    constexpr bool Overrides##Hook() {                                                   \
        if constexpr (requires { &T::Hook; }) {                                          \
            return !std::is_same_v<decltype(&T::Hook), void (MonoBehaviour::*)()>;       \
        } else {                                                                         \
            return true;                                                                 \
        }                                                                                \
    }
KILN_OVERRIDES_HOOK(Update)
KILN_OVERRIDES_HOOK(LateUpdate)
KILN_OVERRIDES_HOOK(FixedUpdate)
#undef KILN_OVERRIDES_HOOK

template <class T>
constexpr uint8_t FrameHooksOf() {
    if constexpr (std::is_base_of_v<MonoBehaviour, T>) {
        uint8_t hooks = FrameHookNone;
        if (OverridesUpdate<T>()) hooks |= FrameHookUpdate;
        if (OverridesLateUpdate<T>()) hooks |= FrameHookLateUpdate;
        if (OverridesFixedUpdate<T>()) hooks |= FrameHookFixedUpdate;
        return hooks;
    } else {
        return FrameHookNone;
    }
}

template <class T>
ComponentType::Description DescribeComponentType() {
    ComponentType::Description d;
    if constexpr (kDeclaresTypeName<T>) {
        d.name = T::TypeName;
    } else {
        d.name = ReadableTypeNameOf(typeid(T));
    }
    d.cppType = &typeid(T);
    d.isInstance = [](const Component* component) { return dynamic_cast<const T*>(component) != nullptr; };
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T>) {
        if constexpr (std::is_default_constructible_v<T>) {
            d.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        }
        if constexpr (std::is_copy_constructible_v<T>) {
            d.clone = [](const Component& original) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(original));
            };
        }
    }
    d.frameHooks = FrameHooksOf<T>();
    d.isTransform = std::is_base_of_v<Transform, T>;
    return d;
}

} // namespace detail

// The descriptor of T, registered on first use. T may also be an interface
// that components implement (then it has no factory).
template <class T>
const ComponentType& TypeOf() {
    static const ComponentType& type = detail::RegisterCppComponentType(detail::DescribeComponentType<T>());
    return type;
}

} // namespace KilnEngine
