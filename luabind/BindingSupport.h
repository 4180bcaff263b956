#pragma once
// The building blocks of the declarative registrations: a member is named
// once, by its C++ pointer, and the block reads its arguments (count first,
// then each by its strict reader, in order), calls it and pushes the result.
//
//   Function<"GenMD5", &Helper::Util::GenMD5>(state);             static
//   Method<"AddInt", &Manager::ReportForm::AddInt>(state);         obj:AddInt(k, v)
//   Field<"OK", &Networking::HttpResult::OK>(state);               obj.OK, obj.OK = v
//   Static<"EnableLoadLog", &Assets::AssetsManager::EnableLoadLog>(state);
//   StaticProperty<"DebugMode", &AppConst::DebugMode, &AppConst::set_DebugMode>(state);
//   Overloaded<"GetUtc", "Helper.Util.GetUtc", StaticForm<...>, StaticForm<...>>(state);
//
// Readers beyond the stack layer's: std::string_view parameters read as
// strings; std::optional<T> takes nil (or nothing) as empty; byte vectors
// also take a Lua string; interfaces held by Ref (a camera seam) go through
// the engine object they are; a function handle (LuaFunction) takes a Lua
// function, nil as none. Results: an empty optional is nil, a function
// handle the function it holds (nil when none or released).
//
// A write that replaces a delegate (static, field or property) releases the
// Lua function behind the replaced one (LuaUtil::Dispose), so a script that
// sets a callback again does not leak the old one.
//
// Failures: a wrong count is "no overload for method takes '<n>' arguments",
// a wrong kind "<type> expected, got <type>", a nil or destroyed object
// "<Class>: no object (nil or destroyed)"; all come back to the script as Lua
// errors (LuaMember). Main thread only.

#include "startup/lua/LuaUtil.h"

#include "luart/LuaDelegateStack.h"
#include "luart/LuaDelegateType.h"
#include "luart/LuaFunction.h"
#include "luart/LuaMemberGuard.h"
#include "luart/LuaName.h"
#include "luart/LuaOverload.h"
#include "luart/LuaStack.h"
#include "luart/LuaState.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/Ref.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace LuaFramework::Bindings {

using LuaInterface::LuaForm;
using LuaInterface::LuaName;

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A Ref over an interface an engine object implements (a camera seam).
template <class T>
struct IsInterfaceRef : std::false_type {};
template <class T>
struct IsInterfaceRef<KilnEngine::Ref<T>> : std::bool_constant<!std::is_base_of_v<KilnEngine::Object, T>> {};

template <class T>
inline constexpr bool kIsDelegate = LuaInterface::IsLuaDelegateType<T>::value;

// "<Class>: no object (nil or destroyed)", the class by its Lua name.
[[noreturn]] void ThrowNoObject(lua_State* L, const std::type_info& type);

// How a parameter of (decayed) type T is read, and tested for a form choice
// (a Lua function passes for any delegate type: the read makes it one).
template <class T>
struct ArgReader {
    using Storage = T;
    static Storage Read(lua_State* L, int idx) { return LuaInterface::LuaCheck<T>(L, idx); }
    static bool Is(lua_State* L, int idx) {
        if constexpr (kIsDelegate<T>) {
            if (lua_type(L, idx) == LUA_TFUNCTION) return true;
        }
        return LuaInterface::LuaIs<T>(L, idx);
    }
};

template <>
struct ArgReader<std::string_view> {
    using Storage = std::string;
    static Storage Read(lua_State* L, int idx) { return LuaInterface::LuaCheck<std::string>(L, idx); }
    static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
};

template <class T>
struct ArgReader<std::optional<T>> {
    using Storage = std::optional<T>;
    static Storage Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Storage(ArgReader<T>::Read(L, idx));
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || ArgReader<T>::Is(L, idx); }
};

// Bytes: a byte array, a table of numbers, or a Lua string's bytes.
template <>
struct ArgReader<std::vector<uint8_t>> {
    using Storage = std::vector<uint8_t>;
    static Storage Read(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(L, idx, &length);
            return Storage(text, text + length);
        }
        return LuaInterface::LuaCheck<Storage>(L, idx);
    }
    static bool Is(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TSTRING || LuaInterface::LuaIs<Storage>(L, idx);
    }
};

// An interface an engine object implements, held by Ref.
template <class T>
    requires(!std::is_base_of_v<KilnEngine::Object, T>)
struct ArgReader<KilnEngine::Ref<T>> {
    using Storage = KilnEngine::Ref<T>;
    static Storage Read(lua_State* L, int idx) {
        KilnEngine::Ref<KilnEngine::Object> object = LuaInterface::LuaCheck<KilnEngine::Ref<KilnEngine::Object>>(L, idx);
        if (!object) return {};
        Storage typed = object.template Cast<T>();
        if (!typed) LuaInterface::detail::ThrowTypeError(L, idx, KilnEngine::detail::ReadableTypeNameOf(typeid(T)).c_str());
        return typed;
    }
    static bool Is(lua_State* L, int idx) {
        try {
            Read(L, idx);
            return true;
        } catch (const LuaInterface::LuaTypeError&) {
            return false;
        }
    }
};

// A function handle, for fields that hold the script's function as such.
template <>
struct ArgReader<std::shared_ptr<LuaInterface::LuaFunction>> {
    using Storage = std::shared_ptr<LuaInterface::LuaFunction>;
    static Storage Read(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        luaL_checktype(L, idx, LUA_TFUNCTION);
        LuaInterface::LuaState* state = LuaInterface::LuaState::Get(L);
        if (!state) throw System::InvalidOperationException("a function handle needs the LuaState of this lua_State");
        return state->ToLuaFunction(idx);
    }
    static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_type(L, idx) == LUA_TFUNCTION; }
};

template <class P>
using Reader = ArgReader<std::remove_cvref_t<P>>;

// Pushes a result: empty optionals as nil, interfaces held by Ref as the
// engine object they are.
template <class T>
void PushValue(lua_State* L, const T& value) {
    if constexpr (IsOptional<T>::value) {
        if (!value) lua_pushnil(L);
        else PushValue(L, *value);
    } else if constexpr (IsInterfaceRef<T>::value) {
        LuaInterface::LuaPush(L, value.template Cast<KilnEngine::Object>());
    } else if constexpr (std::is_same_v<T, std::shared_ptr<LuaInterface::LuaFunction>>) {
        if (value && value->IsAlive()) value->LuaBaseRef::Push(L);
        else lua_pushnil(L);
    } else {
        LuaInterface::LuaPush(L, value);
    }
}
inline void PushValue(lua_State* L, const char* value) { LuaInterface::LuaPush(L, value); }

// After a delegate was replaced: lets go of the old one's Lua functions,
// unless the new value is the very same invocation list (a script writing
// back what it read), which would release the callback now in place.
template <class D>
void ReleaseReplaced(const D& old, const D& current) {
    if (old.IsNull()) return;
    if (!current.IsNull() && &old.Entries() == &current.Entries()) return;
    LuaUtil::Dispose(old);
}

// Stores a written value; a replaced delegate lets go of its Lua function.
template <class T, class V>
void Assign(T& target, V&& value) {
    if constexpr (kIsDelegate<T>) {
        T old = std::move(target);
        target = std::forward<V>(value);
        ReleaseReplaced(old, target);
    } else {
        target = std::forward<V>(value);
    }
}

// The object at position 1: a live engine object (Ref) or a program object.
template <class C>
C& Self(lua_State* L) {
    if constexpr (std::is_base_of_v<KilnEngine::Object, C>) {
        C* self = LuaInterface::LuaCheckEngineObject<C>(L, 1);
        if (!self) ThrowNoObject(L, typeid(C));
        return *self;
    } else {
        C* self = LuaInterface::LuaCheckObject<C>(L, 1);
        if (!self) ThrowNoObject(L, typeid(C));
        return *self;
    }
}

// --- function shapes ---

template <class F>
struct FunctionShape;
template <class R, class... A>
struct FunctionShape<R (*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr int Arity = static_cast<int>(sizeof...(A));
};
template <class R, class... A>
struct FunctionShape<R (*)(A...) noexcept> : FunctionShape<R (*)(A...)> {};

template <class F>
struct MethodShape;
template <class C, class R, class... A>
struct MethodShape<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
    static constexpr int Arity = static_cast<int>(sizeof...(A));
};
template <class C, class R, class... A>
struct MethodShape<R (C::*)(A...) const> : MethodShape<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MethodShape<R (C::*)(A...) noexcept> : MethodShape<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MethodShape<R (C::*)(A...) const noexcept> : MethodShape<R (C::*)(A...)> {};

template <class F>
struct FieldShape;
template <class C, class T>
struct FieldShape<T C::*> {
    using Class = C;
    using Type = T;
};

template <class Args, size_t... I>
auto ReadArgs([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
    // Braced initialisation reads the arguments left to right.
    return std::tuple<typename Reader<std::tuple_element_t<I, Args>>::Storage...>{
        Reader<std::tuple_element_t<I, Args>>::Read(L, first + static_cast<int>(I))...};
}

template <class Args, size_t... I>
bool ArgsAre([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
    return (Reader<std::tuple_element_t<I, Args>>::Is(L, first + static_cast<int>(I)) && ...);
}

template <class R, class Call>
int CallAndPush(lua_State* L, Call&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        return 0;
    } else {
        PushValue(L, call());
        return 1;
    }
}

} // namespace detail

// --- bodies (unguarded: for forms; the registration helpers guard them) ---

// A static function: arguments from position 1.
template <auto Fn>
int StaticBody(lua_State* L) {
    using Shape = detail::FunctionShape<decltype(Fn)>;
    LuaInterface::LuaCheckArgCount(L, Shape::Arity);
    auto args = detail::ReadArgs<typename Shape::Args>(L, 1, std::make_index_sequence<Shape::Arity>{});
    return detail::CallAndPush<typename Shape::Result>(L, [&] { return std::apply(Fn, std::move(args)); });
}

// A method: the object at position 1, arguments from position 2.
template <auto M>
int MethodBody(lua_State* L) {
    using Shape = detail::MethodShape<decltype(M)>;
    LuaInterface::LuaCheckArgCount(L, Shape::Arity + 1);
    auto& self = detail::Self<typename Shape::Class>(L);
    auto args = detail::ReadArgs<typename Shape::Args>(L, 2, std::make_index_sequence<Shape::Arity>{});
    return detail::CallAndPush<typename Shape::Result>(L, [&] {
        return std::apply([&](auto&&... a) { return (self.*M)(std::forward<decltype(a)>(a)...); }, std::move(args));
    });
}

// A method whose wrong argument count or kinds fail with the method's name:
// "invalid arguments to method: <FullName>".
template <LuaName FullName, auto M>
int StrictMethodBody(lua_State* L) {
    using Shape = detail::MethodShape<decltype(M)>;
    if (lua_gettop(L) != Shape::Arity + 1 ||
        !detail::ArgsAre<typename Shape::Args>(L, 2, std::make_index_sequence<Shape::Arity>{}))
        LuaInterface::ThrowInvalidArguments(L, FullName.c_str());
    return MethodBody<M>(L);
}

// A constructor of a program class (or a value class) from its arguments.
template <class T, class... A>
int NewBody(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, static_cast<int>(sizeof...(A)));
    auto args = detail::ReadArgs<std::tuple<A...>>(L, 1, std::index_sequence_for<A...>{});
    std::shared_ptr<T> made = std::apply([](auto&&... a) { return std::make_shared<T>(std::forward<decltype(a)>(a)...); },
                                         std::move(args));
    if constexpr (LuaInterface::LuaIsValueClass<T>::value) LuaInterface::LuaPush(L, *made);
    else LuaInterface::LuaPush(L, made);
    return 1;
}

template <auto Fn>
bool StaticAccepts(lua_State* L) {
    using Shape = detail::FunctionShape<decltype(Fn)>;
    return detail::ArgsAre<typename Shape::Args>(L, 1, std::make_index_sequence<Shape::Arity>{});
}
template <auto M>
bool MethodAccepts(lua_State* L) {
    using Shape = detail::MethodShape<decltype(M)>;
    return detail::ArgsAre<typename Shape::Args>(L, 2, std::make_index_sequence<Shape::Arity>{});
}
template <class... A>
bool NewAccepts(lua_State* L) {
    return detail::ArgsAre<std::tuple<A...>>(L, 1, std::index_sequence_for<A...>{});
}

// Forms for overloads told apart by count (and, at equal counts, by kinds),
// as types whose kForm the dispatch lists in order.
template <auto Fn>
struct StaticForm {
    static constexpr LuaForm kForm{detail::FunctionShape<decltype(Fn)>::Arity, detail::FunctionShape<decltype(Fn)>::Arity,
                                   &StaticAccepts<Fn>, &StaticBody<Fn>};
};
template <auto M>
struct MethodForm {
    static constexpr LuaForm kForm{detail::MethodShape<decltype(M)>::Arity + 1,
                                   detail::MethodShape<decltype(M)>::Arity + 1, &MethodAccepts<M>, &MethodBody<M>};
};
template <class T, class... A>
struct NewForm {
    static constexpr LuaForm kForm{static_cast<int>(sizeof...(A)), static_cast<int>(sizeof...(A)), &NewAccepts<A...>,
                                   &NewBody<T, A...>};
};
// A hand-written body taking exactly `Count` arguments (of any kinds unless
// Accepts says otherwise).
template <int Count, LuaInterface::LuaBody Body, bool (*Accepts)(lua_State*) = nullptr>
struct CountForm {
    static constexpr LuaForm kForm{Count, Count, Accepts, Body};
};
// A hand-written body taking Min..Max arguments.
template <int Min, int Max, LuaInterface::LuaBody Body>
struct RangeForm {
    static constexpr LuaForm kForm{Min, Max, nullptr, Body};
};

template <LuaName FullName, class... Forms>
int DispatchBody(lua_State* L) {
    static constexpr LuaForm kForms[] = {Forms::kForm...};
    return LuaInterface::LuaDispatch(L, kForms, FullName.c_str());
}
template <LuaName ClassName, class... Forms>
int DispatchNewBody(lua_State* L) {
    static constexpr LuaForm kForms[] = {Forms::kForm...};
    return LuaInterface::LuaDispatchNew(L, kForms, ClassName.c_str());
}

// --- variables ---

template <auto P>
int StaticGetBody(lua_State* L) {
    detail::PushValue(L, *P);
    return 1;
}
template <auto P>
int StaticSetBody(lua_State* L) {
    using T = std::remove_cvref_t<decltype(*P)>;
    detail::Assign(*P, detail::Reader<T>::Read(L, 2));
    return 0;
}
template <auto Get>
int StaticPropertyGetBody(lua_State* L) {
    detail::PushValue(L, Get());
    return 1;
}
template <auto Get, auto Set>
int StaticPropertySetBody(lua_State* L) {
    using Param = std::tuple_element_t<0, typename detail::FunctionShape<decltype(Set)>::Args>;
    auto value = detail::Reader<Param>::Read(L, 2);
    if constexpr (detail::kIsDelegate<std::remove_cvref_t<Param>>) {
        auto old = Get();
        Set(value);
        detail::ReleaseReplaced(old, value);
    } else {
        Set(std::move(value));
    }
    return 0;
}
template <auto F>
int FieldGetBody(lua_State* L) {
    using Shape = detail::FieldShape<decltype(F)>;
    detail::PushValue(L, detail::Self<typename Shape::Class>(L).*F);
    return 1;
}
template <auto F>
int FieldSetBody(lua_State* L) {
    using Shape = detail::FieldShape<decltype(F)>;
    auto& self = detail::Self<typename Shape::Class>(L);
    detail::Assign(self.*F, detail::Reader<typename Shape::Type>::Read(L, 2));
    return 0;
}
template <auto Get>
int PropertyGetBody(lua_State* L) {
    using Shape = detail::MethodShape<decltype(Get)>;
    detail::PushValue(L, (detail::Self<typename Shape::Class>(L).*Get)());
    return 1;
}
template <auto Get, auto Set>
int PropertySetBody(lua_State* L) {
    using Shape = detail::MethodShape<decltype(Set)>;
    using Param = std::tuple_element_t<0, typename Shape::Args>;
    auto& self = detail::Self<typename Shape::Class>(L);
    auto value = detail::Reader<Param>::Read(L, 2);
    if constexpr (!std::is_null_pointer_v<decltype(Get)> && detail::kIsDelegate<std::remove_cvref_t<Param>>) {
        auto old = (self.*Get)();
        (self.*Set)(value);
        detail::ReleaseReplaced(old, value);
    } else {
        (self.*Set)(std::move(value));
    }
    return 0;
}

// --- registration, into the table open for registration ---

template <LuaName Name, auto Fn>
void Function(LuaInterface::LuaState& state) {
    state.RegFunction(Name.c_str(), LuaInterface::LuaMember<StaticBody<Fn>>);
}
template <LuaName Name, auto M>
void Method(LuaInterface::LuaState& state) {
    state.RegFunction(Name.c_str(), LuaInterface::LuaMember<MethodBody<M>>);
}
template <LuaName Name, LuaName FullName, auto M>
void StrictMethod(LuaInterface::LuaState& state) {
    state.RegFunction(Name.c_str(), LuaInterface::LuaMember<StrictMethodBody<FullName, M>>);
}
template <LuaName Name, LuaInterface::LuaBody Body>
void Custom(LuaInterface::LuaState& state) {
    state.RegFunction(Name.c_str(), LuaInterface::LuaMember<Body>);
}
template <LuaName Name, LuaName FullName, class... Forms>
void Overloaded(LuaInterface::LuaState& state) {
    state.RegFunction(Name.c_str(), LuaInterface::LuaMember<DispatchBody<FullName, Forms...>>);
}
template <class T, class... A>
void Constructor(LuaInterface::LuaState& state) {
    state.RegFunction("New", LuaInterface::LuaMember<NewBody<T, A...>>);
}
template <LuaName ClassName, class... Forms>
void Constructors(LuaInterface::LuaState& state) {
    state.RegFunction("New", LuaInterface::LuaMember<DispatchNewBody<ClassName, Forms...>>);
}

// Statics are read and written on the class table, which is no object: a
// failure keeps its own text (not the instance rule of LuaVarGuard).
template <LuaName Name, auto P>
void Static(LuaInterface::LuaState& state) {
    state.RegVar(Name.c_str(), LuaInterface::LuaMember<StaticGetBody<P>>, LuaInterface::LuaMember<StaticSetBody<P>>);
}
template <LuaName Name, auto P>
void StaticReadOnly(LuaInterface::LuaState& state) {
    state.RegVar(Name.c_str(), LuaInterface::LuaMember<StaticGetBody<P>>, nullptr);
}
template <LuaName Name, auto Get, auto Set = nullptr>
void StaticProperty(LuaInterface::LuaState& state) {
    if constexpr (std::is_null_pointer_v<decltype(Set)>)
        state.RegVar(Name.c_str(), LuaInterface::LuaMember<StaticPropertyGetBody<Get>>, nullptr);
    else
        state.RegVar(Name.c_str(), LuaInterface::LuaMember<StaticPropertyGetBody<Get>>,
                     LuaInterface::LuaMember<StaticPropertySetBody<Get, Set>>);
}
template <LuaName Name, auto Set>
void WriteOnlyProperty(LuaInterface::LuaState& state) {
    state.RegVar(Name.c_str(), nullptr, LuaInterface::LuaVarGuard<Name, PropertySetBody<nullptr, Set>>);
}
template <LuaName Name, auto F>
void Field(LuaInterface::LuaState& state) {
    state.RegVar(Name.c_str(), LuaInterface::LuaVarGuard<Name, FieldGetBody<F>>,
                 LuaInterface::LuaVarGuard<Name, FieldSetBody<F>>);
}
template <LuaName Name, auto F>
void FieldReadOnly(LuaInterface::LuaState& state) {
    state.RegVar(Name.c_str(), LuaInterface::LuaVarGuard<Name, FieldGetBody<F>>, nullptr);
}
template <LuaName Name, auto Get, auto Set = nullptr>
void Property(LuaInterface::LuaState& state) {
    if constexpr (std::is_null_pointer_v<decltype(Set)>)
        state.RegVar(Name.c_str(), LuaInterface::LuaVarGuard<Name, PropertyGetBody<Get>>, nullptr);
    else
        state.RegVar(Name.c_str(), LuaInterface::LuaVarGuard<Name, PropertyGetBody<Get>>,
                     LuaInterface::LuaVarGuard<Name, PropertySetBody<Get, Set>>);
}

// "Class" + "." + "Member", at compile time, for the texts of shared
// registrations (one list of members for several classes).
template <LuaName Class, LuaName Member>
constexpr auto JoinNames() {
    constexpr size_t classLength = sizeof(Class.Text) - 1;
    constexpr size_t memberSize = sizeof(Member.Text);
    char text[classLength + 1 + memberSize] = {};
    for (size_t i = 0; i < classLength; ++i) text[i] = Class.Text[i];
    text[classLength] = '.';
    for (size_t i = 0; i < memberSize; ++i) text[classLength + 1 + i] = Member.Text[i];
    return LuaName<classLength + 1 + memberSize>(text);
}
template <LuaName Class, LuaName Member>
inline constexpr auto kJoinedName = JoinNames<Class, Member>();

// Values of an enumeration, by name.
template <class E>
struct EnumValue {
    const char* Name;
    E Value;
};
template <class E>
void Enum(LuaInterface::LuaState& state, const std::string& name, std::initializer_list<EnumValue<E>> values) {
    state.BeginEnum<E>(name);
    for (const EnumValue<E>& value : values) state.RegEnumValue(value.Name, static_cast<int64_t>(value.Value));
    state.EndEnum();
}

// Opens a registered class's table as a module, so enums can nest in it
// ("DevicePerformanceJudge.PerformanceLevel"); close with EndModule.
inline void BeginNested(LuaInterface::LuaState& state, const std::string& className) { state.BeginModule(className); }

} // namespace LuaFramework::Bindings
