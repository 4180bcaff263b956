#pragma once
// A value as it crosses the converter: the value itself (any C++ type the
// bridge describes) with the descriptor of that type. An empty box is null;
// a typed null (Boxed::Null) keeps the type it stands for.
//
// As<T>() gives the value as a T: the value itself when it is one, else the
// value cast along the descriptor's bases; a null gives T's empty value (a
// null pointer, an empty optional, a null delegate), except for value types,
// where it is System::NullReferenceException; anything else is
// System::InvalidCastException naming both types.

#include "sdk/bridge/types/TypeDescriptor.h"

#include <any>
#include <type_traits>
#include <utility>

namespace Wendal::Cross::Api {

template <class T>
Type TypeOf();

class Boxed {
public:
    Boxed() noexcept = default;

    static Boxed Null(Type type) noexcept {
        Boxed box;
        box.m_Type = type;
        return box;
    }

    // A null pointer, empty optional, null delegate or null JSON is boxed as
    // a typed null, so every null reads alike.
    template <class T>
    static Boxed Of(T value) {
        return WithType(TypeOf<std::decay_t<T>>(), std::move(value));
    }

    // A value under a descriptor given by the caller (the descriptor's own traits).
    template <class T>
    static Boxed WithType(Type type, T value) {
        using V = std::decay_t<T>;
        if (IsNullValue(value)) return Null(type);
        Boxed box;
        box.m_Type = type;
        box.m_Value.template emplace<V>(std::move(value));
        return box;
    }

    Type GetType() const noexcept { return m_Type; }
    bool IsNull() const noexcept { return !m_Value.has_value(); }

    // The value when it is exactly a T, else null.
    template <class T>
    const T* TryGet() const noexcept {
        return std::any_cast<T>(&m_Value);
    }
    template <class T>
    T* TryGetMutable() noexcept {
        return std::any_cast<T>(&m_Value);
    }

    template <class T>
    T As() const& {
        if (const T* exact = std::any_cast<T>(&m_Value)) return *exact;
        return Converted<T>();
    }
    template <class T>
    T As() && {
        if (T* exact = std::any_cast<T>(&m_Value)) return std::move(*exact);
        return Converted<T>();
    }

private:
    template <class T>
    T Converted() const {
        Type target = TypeOf<T>();
        if (IsNull()) {
            if (target->IsValueType()) ThrowNullValue(m_Type, target);
            return T{};
        }
        if (m_Type != nullptr) {
            Boxed cast = m_Type->CastTo(*this, target);
            if (const T* value = std::any_cast<T>(&cast.m_Value)) return *value;
        }
        ThrowInvalidCast(m_Type, target);
    }

    template <class V>
    static bool IsNullValue(const V& value) {
        if constexpr (requires { value.has_value(); }) {
            return !value.has_value();
        } else if constexpr (requires { value == nullptr; }) {
            return value == nullptr;
        } else {
            return false;
        }
    }

    [[noreturn]] static void ThrowNullValue(Type from, Type to);
    [[noreturn]] static void ThrowInvalidCast(Type from, Type to);

    Type m_Type = nullptr;
    std::any m_Value;
};

} // namespace Wendal::Cross::Api
