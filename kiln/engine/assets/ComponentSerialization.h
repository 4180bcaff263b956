#pragma once
// ComponentSerialization: the registry of component types that prefabs can
// hold, each with its serialized fields. Prefabs name a component by the
// type name registered here; loading one creates the component through its
// ComponentType and sets the fields.
//
//   ComponentSerialization::Register<Door>("Game.Door",
//       ComponentSerialization::Field("speed", &Door::speed),                       // public data member
//       ComponentSerialization::Field<Door>("target", &Door::target, &Door::set_target), // getter + setter
//       ComponentSerialization::FieldsOf<Openable>());                              // a base's fields
//
// - A field's value type needs a FieldCodec (FieldCodec.h): numbers, enums,
//   strings, math values, Ref<...> to objects of the same prefab or to
//   assets, std::vector of those. JsonField covers anything else.
// - Fields are set in the order they are listed, after every object and
//   component of the new instance exists and before any of them wakes.
// - Registering the same type under the same name again replaces its fields
//   (later layers grow the built-in registrations). A name taken by another
//   type, a type already registered under another name, an empty or repeated
//   field name: System::ArgumentException, nothing changes.
// - The engine's own types are registered from the start: Transform,
//   RectTransform, Canvas, CanvasGroup and the UI widgets (Text, Image,
//   RawImage, Button, Slider).
//
// Main thread only (prefabs load and instantiate there).

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Component.h"
#include "kiln/engine/ComponentType.h"
#include "kiln/engine/assets/FieldCodec.h"
#include "kiln/engine/assets/SerializedField.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace KilnEngine {

// Fields that work on Owner and on every class derived from it.
template <class Owner>
struct SerializedFields {
    std::vector<SerializedField> fields;
};

// A registered component type and its fields. Immutable once registered:
// loaded prefabs keep the entry they were read with.
class SerializedComponentType {
public:
    SerializedComponentType(std::string name, const ComponentType& type, std::vector<SerializedField> fields)
        : m_Name(std::move(name)), m_Type(&type), m_Fields(std::move(fields)) {}

    const std::string& name() const noexcept { return m_Name; }
    const ComponentType& componentType() const noexcept { return *m_Type; }
    const std::vector<SerializedField>& fields() const noexcept { return m_Fields; }
    const SerializedField* FindField(std::string_view fieldName) const;

private:
    std::string m_Name;
    const ComponentType* m_Type;
    std::vector<SerializedField> m_Fields;
};

class ComponentSerialization {
public:
    using Entry = std::shared_ptr<const SerializedComponentType>;

    // ---- fields ----

    // A public data member.
    template <class Owner, class V>
        requires(!std::is_function_v<V>)
    static SerializedFields<Owner> Field(std::string name, V Owner::*member) {
        return Field<Owner>(
            std::move(name), [member](const Owner& owner) -> const V& { return owner.*member; },
            [member](Owner& owner, V value) { owner.*member = std::move(value); });
    }

    // A property: getter(const Owner&) -> V and setter(Owner&, V); member
    // function pointers work (&Text::text, &Text::set_text).
    template <class Owner, class Getter, class Setter>
    static SerializedFields<Owner> Field(std::string name, Getter getter, Setter setter) {
        using V = std::remove_cvref_t<std::invoke_result_t<Getter, const Owner&>>;
        using Codec = FieldCodec<V>;
        static_assert(std::is_base_of_v<Component, Owner>, "fields belong to component classes");
        static_assert(std::is_invocable_v<Setter, Owner&, V>, "the setter must accept the getter's value");

        SerializedField field;
        field.name = std::move(name);
        field.write = [getter](const Component& component, FieldWriteContext& context) {
            return Codec::Write(std::invoke(getter, As<Owner>(component)), context);
        };
        field.read = [](const SerializedJson& json, const FieldReadContext& context) -> std::any {
            return std::any(Codec::Read(json, context));
        };
        field.apply = [setter](Component& component, const std::any& value, const FieldApplyContext& context) {
            const auto& stored = std::any_cast<const typename Codec::Stored&>(value);
            std::invoke(setter, As<Owner>(component), Codec::Apply(stored, context));
        };
        if constexpr (detail::HasRemap<V>) {
            field.remap = [getter, setter](Component& component, const ObjectRemap& remap) {
                Owner& owner = As<Owner>(component);
                std::invoke(setter, owner, Codec::Remap(std::invoke(getter, std::as_const(owner)), remap));
            };
        }
        if constexpr (detail::HasReferencedType<V>) field.referencedType = Codec::ReferencedType();
        return {{std::move(field)}};
    }

    // Raw JSON both ways, for values without a codec. The setter may throw
    // (System::FormatException) to refuse a value; it runs at instantiation.
    template <class Owner>
    static SerializedFields<Owner> JsonField(std::string name, std::function<SerializedJson(const Owner&)> getter,
                                             std::function<void(Owner&, const SerializedJson&)> setter) {
        if (!getter || !setter) throw System::ArgumentNullException("JsonField '" + name + "' needs a getter and a setter");
        SerializedField field;
        field.name = std::move(name);
        field.write = [getter](const Component& component, FieldWriteContext&) { return getter(As<Owner>(component)); };
        field.read = [](const SerializedJson& json, const FieldReadContext&) -> std::any { return std::any(json); };
        field.apply = [setter](Component& component, const std::any& value, const FieldApplyContext&) {
            setter(As<Owner>(component), std::any_cast<const SerializedJson&>(value));
        };
        return {{std::move(field)}};
    }

    // The fields registered for Owner, to start a derived type's list from.
    // System::ArgumentException when Owner is not registered.
    template <class Owner>
    static SerializedFields<Owner> FieldsOf() {
        const Entry entry = Find(TypeOf<Owner>());
        if (!entry)
            throw System::ArgumentException("Component type " + TypeOf<Owner>().name() +
                                            " has no registered serialization to inherit");
        return {entry->fields()};
    }

    // ---- registration ----

    template <class T, class... Owners>
    static Entry Register(std::string typeName, SerializedFields<Owners>... sets) {
        static_assert((std::is_base_of_v<Owners, T> && ...), "every field must belong to T or one of its bases");
        static_assert(std::is_default_constructible_v<T> && !std::is_abstract_v<T>,
                      "prefabs create components with their default constructor");
        std::vector<SerializedField> fields;
        (fields.insert(fields.end(), std::make_move_iterator(sets.fields.begin()),
                       std::make_move_iterator(sets.fields.end())),
         ...);
        return RegisterType(TypeOf<T>(), std::move(typeName), std::move(fields));
    }
    // For types known only at run time (the Lua layer's); the type needs a factory.
    static Entry RegisterType(const ComponentType& type, std::string typeName, std::vector<SerializedField> fields);
    static bool Unregister(std::string_view typeName);

    // ---- lookups ----

    static Entry Find(std::string_view typeName);
    static Entry Find(const ComponentType& type);
    static std::vector<std::string> GetRegisteredTypeNames();
    // The asset type a field declared under this name (for prefab asset
    // tables); AssetType::Any() for names no field declared.
    static const AssetType& FindAssetType(std::string_view assetTypeName);

    // Retargets the reference fields of a component copied by
    // Object::Instantiate; call it from a RemapReferences override.
    static void RemapReferences(Component& component, const ObjectRemap& remap);

    // Back to the engine's own registrations.
    static void ResetForTests();

private:
    template <class Owner>
    static const Owner& As(const Component& component) {
        const auto* owner = dynamic_cast<const Owner*>(&component);
        if (!owner) ThrowWrongComponent(component, detail::ReadableTypeNameOf(typeid(Owner)));
        return *owner;
    }
    template <class Owner>
    static Owner& As(Component& component) {
        return const_cast<Owner&>(As<Owner>(static_cast<const Component&>(component)));
    }
    [[noreturn]] static void ThrowWrongComponent(const Component& component, const std::string& expected);
};

} // namespace KilnEngine
