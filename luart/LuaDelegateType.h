#pragma once
// What makes a C++ type a delegate type for the bridge: it is (or derives
// from, adding no state) a System::Delegate<R(A...)>. Rows of equal
// signature are distinct C++ types, so the bridge tells them apart:
//
//   struct AsyncLoadedDelegate : System::Delegate<void(std::string)> {};

#include "kiln/base/Delegate.h"

#include <type_traits>

namespace LuaInterface {

namespace detail {
template <class R, class... A>
System::Delegate<R(A...)> DelegateBaseOf(const System::Delegate<R(A...)>*);
template <class R, class... A>
R (*DelegateSignatureOf(const System::Delegate<R(A...)>*))(A...);
} // namespace detail

// The System::Delegate<Sig> a delegate type D is made of.
template <class D>
using LuaDelegateBase = decltype(detail::DelegateBaseOf(static_cast<const D*>(nullptr)));

// D's signature R(A...).
template <class D>
using LuaDelegateSignature =
    std::remove_pointer_t<decltype(detail::DelegateSignatureOf(static_cast<const D*>(nullptr)))>;

template <class D, class = void>
struct IsLuaDelegateType : std::false_type {};
template <class D>
struct IsLuaDelegateType<D, std::void_t<LuaDelegateBase<D>>>
    : std::bool_constant<std::is_class_v<D> && std::is_default_constructible_v<D> &&
                         sizeof(D) == sizeof(LuaDelegateBase<D>)> {};

// D over a delegate of its signature (D adds no state, so the base part is
// all there is to set).
template <class D>
D MakeLuaDelegate(LuaDelegateBase<D> base) {
    static_assert(IsLuaDelegateType<D>::value, "not a delegate type");
    D typed{};
    static_cast<LuaDelegateBase<D>&>(typed) = std::move(base);
    return typed;
}

} // namespace LuaInterface
