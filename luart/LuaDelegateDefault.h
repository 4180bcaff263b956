#pragma once
// The do-nothing default delegate of a delegate type: handed out for a nil
// function, one per type for the whole process, shared by every request.
// Its method ignores its arguments, touches no Lua state and returns the
// type's default result (a missing string or object, zero numbers and a
// Quaternion of four zeros rather than the identity rotation).

#include "luart/LuaDelegateType.h"

#include "kiln/engine/math/Quaternion.h"

#include <type_traits>

namespace LuaInterface {

template <class T>
struct LuaDefaultResult {
    static T Get() { return T{}; }
};
template <>
struct LuaDefaultResult<KilnEngine::Quaternion> {
    static KilnEngine::Quaternion Get() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
};

namespace detail {
template <class D, class Sig>
struct DoNothing;
template <class D, class R, class... A>
struct DoNothing<D, R(A...)> {
    // One instantiation per delegate type D, so no two types share a method.
    static R Invoke(A...) {
        if constexpr (!std::is_void_v<R>) return LuaDefaultResult<std::decay_t<R>>::Get();
    }
};
} // namespace detail

template <class D>
class LuaDefaultDelegate {
public:
    static const D& Get() {
        // Built on first use and kept (leaked) so it outlives every holder.
        static const D* s_Default =
            new D(MakeLuaDelegate<D>(LuaDelegateBase<D>::FromFunction(&Method::Invoke)));
        return *s_Default;
    }
    static bool IsDefault(const D& value) { return !value.IsNull() && value == Get(); }

private:
    using Method = detail::DoNothing<D, LuaDelegateSignature<D>>;
};

} // namespace LuaInterface
