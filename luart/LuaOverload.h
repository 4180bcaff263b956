#pragma once
// Overload choice for bound members. A member lists its forms in the fixed
// check order; a call picks the forms whose argument range holds the number
// of arguments given, and only when several share that count are argument
// types tested (first form whose test passes wins).
//
//   int GetTextParallel(lua_State* L) {
//       static constexpr LuaForm kForms[] = {
//           {5, 5, LuaArgsFrom<1, std::string, std::vector<std::string>, ...>, GetTextParallelList},
//           {6, 6, nullptr, GetTextParallelPath}};
//       return LuaDispatch(L, kForms, "Networking.HttpHelper.GetTextParallel");
//   }
//   state.RegFunction("GetTextParallel", LuaMember<GetTextParallel>);
//
// A form with a range of counts (optional parameters) stands for one form
// per count; a form ending in a parameter array (MaxArgs kLuaAnyCount) takes
// any count, and as a method's only form it is called with no count check
// (its strict readers report what is missing).
//
// Failures (raised as LuaException, so the host hook hears of each):
//   one form, wrong count:  "no overload for method takes '<n>' arguments"
//   several forms, no fit:  "invalid arguments to method: <Class.Method>"
//   constructors, no fit:   "invalid arguments to ctor method: <Class>.New"
// The two mismatch texts carry the Lua traceback of the call site.

#include "luart/LuaApi.h"
#include "luart/LuaStack.h"
#include "luart/LuaTrampoline.h"

#include <cstddef>
#include <string>

namespace LuaInterface {

// MaxArgs for a form that ends in a parameter array.
inline constexpr int kLuaAnyCount = -1;

struct LuaForm {
    int MinArgs = 0;
    int MaxArgs = 0;                           // kLuaAnyCount: no upper bound
    bool (*Accepts)(lua_State*) = nullptr;     // nullptr: accepts anything
    LuaBody Call = nullptr;

    constexpr bool Takes(int count) const noexcept {
        return count >= MinArgs && (MaxArgs == kLuaAnyCount || count <= MaxArgs);
    }
};

// Throws the count error unless exactly `count` arguments were given.
void LuaCheckArgCount(lua_State* L, int count);
[[noreturn]] void ThrowNoOverload(int argumentCount);
// `fullName` is "Class.Method"; the traceback of L is appended.
[[noreturn]] void ThrowInvalidArguments(lua_State* L, const std::string& fullName);
// `className` is the class's full name; ".New" is appended.
[[noreturn]] void ThrowInvalidCtorArguments(lua_State* L, const std::string& className);

// Type test of a run of arguments from `pos`, without converting; positions
// past the top fail.
template <class... Ts>
bool LuaCheckTypes(lua_State* L, int pos) {
    if (lua_gettop(L) < pos + static_cast<int>(sizeof...(Ts)) - 1) return false;
    int at = pos;
    return (LuaIs<Ts>(L, at++) && ...);
}
// The same as a LuaForm test.
template <int From, class... Ts>
bool LuaArgsFrom(lua_State* L) {
    return LuaCheckTypes<Ts...>(L, From);
}

namespace detail {
// Inline, so a member's constant forms fold into its dispatch.
template <size_t N>
inline int DispatchForms(lua_State* L, const LuaForm (&forms)[N], const char* name, bool constructor) {
    const int given = lua_gettop(L);
    if constexpr (N == 1) {
        const LuaForm& form = forms[0];
        if (!constructor) {
            // A parameter array takes any number of arguments: no count check.
            if (form.MaxArgs == kLuaAnyCount) return form.Call(L);
            // One form: the count is tested first. A range of counts
            // (optional parameters) is several forms and fails like them.
            if (form.MinArgs == form.MaxArgs) {
                if (given != form.MinArgs) ThrowNoOverload(given);
                return form.Call(L);
            }
        }
    }
    const LuaForm* first = nullptr;
    bool several = false;
    for (const LuaForm& form : forms) {
        if (!form.Takes(given)) continue;
        if (first) {
            several = true;
            break;
        }
        first = &form;
    }
    // Types matter only where two forms share the count.
    if (first && !several) return first->Call(L);
    if (several) {
        for (const LuaForm& form : forms) {
            if (form.Takes(given) && (!form.Accepts || form.Accepts(L))) return form.Call(L);
        }
    }
    if (constructor) ThrowInvalidCtorArguments(L, name);
    ThrowInvalidArguments(L, name);
}
} // namespace detail

template <size_t N>
int LuaDispatch(lua_State* L, const LuaForm (&forms)[N], const char* fullName) {
    return detail::DispatchForms(L, forms, fullName, false);
}
template <size_t N>
int LuaDispatchNew(lua_State* L, const LuaForm (&forms)[N], const char* className) {
    return detail::DispatchForms(L, forms, className, true);
}

} // namespace LuaInterface
