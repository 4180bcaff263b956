#pragma once
// Multicast delegates with .NET semantics: an immutable invocation list of
// entries, each with an identity (bound object + bound function) so that
// `-=` can find what `+=` added. Copies share the list, so passing delegates
// around costs a reference count, and invoking allocates nothing.
// A delegate value is as thread-safe as a shared_ptr: separate copies may be
// used on separate threads; one variable must not be written while read.

#include "kiln/base/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace System {

// Marker attached to a delegate entry so a later layer can find its own entries
// (the Lua layer tags Lua-backed entries and releases them). Subclass it.
class IDelegateTag {
public:
    virtual ~IDelegateTag() = default;
};

template <class Sig>
class Delegate;

namespace Detail {

// Identity source for callables that have none of their own (lambdas,
// std::function). The target is a private address no real object can have,
// the method a counter, so fresh identities never equal a bound method's.
struct AnonymousIdentity {
    static const void* Target() {
        static const char s_Target = 0;
        return &s_Target;
    }
    static uintptr_t Next() {
        static std::atomic<uintptr_t> s_Counter{0};
        return s_Counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }
};

// Member function pointers cannot be turned into integers portably (their size
// and layout differ per ABI), so each distinct pointer is interned once per
// class/type and its slot address becomes the identity. The table only grows
// by the number of distinct methods bound in the program; it is never reset
// because identities handed out must stay stable while delegates exist.
template <class T, class M>
uintptr_t MethodIdentity(M method) {
    static std::mutex s_Mutex;
    // Leaked on purpose: delegates may still be built during static destruction.
    static auto* s_Slots = new std::deque<M>();
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (const M& slot : *s_Slots) {
        if (slot == method) return reinterpret_cast<uintptr_t>(&slot);
    }
    s_Slots->push_back(method);
    return reinterpret_cast<uintptr_t>(&s_Slots->back());
}

// Non-last entries see the same arguments, so by-value parameters are passed
// as lvalues (each entry gets its own copy); rvalue-reference parameters stay
// rvalues because that is the only way to bind them.
template <class T>
using PassType = std::conditional_t<std::is_rvalue_reference_v<T>, T, T&>;

template <class T>
struct IsStdFunction : std::false_type {};
template <class Sig>
struct IsStdFunction<std::function<Sig>> : std::true_type {};

template <class T>
struct IsDelegate : std::false_type {};
template <class Sig>
struct IsDelegate<Delegate<Sig>> : std::true_type {};

} // namespace Detail

template <class R, class... A>
class Delegate<R(A...)> {
public:
    struct Entry {
        std::function<R(A...)> call;
        const void* target = nullptr; // identity of the bound object (nullptr for free functions)
        uintptr_t method = 0;         // identity of the bound function
        std::shared_ptr<IDelegateTag> tag; // may be null

        bool SameIdentity(const Entry& other) const {
            return target == other.target && method == other.method;
        }
    };

    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A callable with no identity of its own (lambda, std::function) gets a fresh unique identity,
    // so two separately made delegates from lambdas are never equal, but copies of one delegate are.
    // A plain function pointer of the exact signature keeps its own identity, so `d -= &Handler` works.
    // An empty std::function or a null function pointer gives a null delegate.
    template <class F>
        requires(!Detail::IsDelegate<std::remove_cvref_t<F>>::value &&
                 !std::is_same_v<std::remove_cvref_t<F>, std::nullptr_t> &&
                 std::is_invocable_r_v<R, std::decay_t<F>&, A...>)
    Delegate(F&& f) {
        using D = std::decay_t<F>;
        if constexpr (std::is_function_v<std::remove_reference_t<F>>) {
            *this = FromFunction(&f);
        } else if constexpr (std::is_same_v<D, R (*)(A...)>) {
            if (f != nullptr) *this = FromFunction(f);
        } else {
            if constexpr (std::is_pointer_v<D> || Detail::IsStdFunction<D>::value) {
                if (!f) return;
            }
            Entry entry;
            entry.call = std::function<R(A...)>(std::forward<F>(f));
            entry.target = Detail::AnonymousIdentity::Target();
            entry.method = Detail::AnonymousIdentity::Next();
            m_List = MakeList(std::move(entry));
        }
    }

    // Identity: the function pointer.
    static Delegate FromFunction(R (*fn)(A...)) {
        if (fn == nullptr) throw ArgumentNullException("Delegate.FromFunction: fn is null");
        Entry entry;
        entry.call = fn;
        entry.target = nullptr;
        entry.method = reinterpret_cast<uintptr_t>(fn);
        return Delegate(MakeList(std::move(entry)));
    }

    // Identity: (obj, member pointer). The object must outlive every copy of the delegate.
    template <class T>
    static Delegate FromMethod(T* obj, R (T::*m)(A...)) {
        CheckMethodArgs(obj, m);
        Entry entry;
        entry.call = [obj, m](A... args) -> R { return (obj->*m)(std::forward<A>(args)...); };
        entry.target = static_cast<const void*>(obj);
        entry.method = Detail::MethodIdentity<T>(m);
        return Delegate(MakeList(std::move(entry)));
    }

    template <class T>
    static Delegate FromMethod(const T* obj, R (T::*m)(A...) const) {
        CheckMethodArgs(obj, m);
        Entry entry;
        entry.call = [obj, m](A... args) -> R { return (obj->*m)(std::forward<A>(args)...); };
        entry.target = static_cast<const void*>(obj);
        entry.method = Detail::MethodIdentity<T>(m);
        return Delegate(MakeList(std::move(entry)));
    }

    // For layers that manage identity themselves (the Lua layer uses the Lua
    // function's reference as the method and tags the entry).
    static Delegate FromCallable(std::function<R(A...)> fn, const void* target, uintptr_t method,
                                 std::shared_ptr<IDelegateTag> tag = nullptr) {
        if (!fn) throw ArgumentNullException("Delegate.FromCallable: fn is empty");
        Entry entry;
        entry.call = std::move(fn);
        entry.target = target;
        entry.method = method;
        entry.tag = std::move(tag);
        return Delegate(MakeList(std::move(entry)));
    }

    explicit operator bool() const { return !IsNull(); }
    bool IsNull() const { return m_List == nullptr; }

    // Entries in the invocation list.
    size_t Count() const { return m_List ? m_List->size() : 0; }

    // The walk over the invocation list, in call order.
    const std::vector<Entry>& Entries() const { return m_List ? *m_List : EmptyList(); }

    // One single-entry delegate per entry.
    std::vector<Delegate> GetInvocationList() const {
        std::vector<Delegate> result;
        result.reserve(Count());
        for (const Entry& entry : Entries()) result.push_back(Delegate(MakeList(Entry(entry))));
        return result;
    }

    // Calls every entry in order and returns the last result; throws
    // System::NullReferenceException when empty. The list is held for the
    // whole call, so an entry may reassign the variable this was read from.
    R Invoke(A... args) const {
        const std::shared_ptr<const List> list = m_List;
        if (!list) throw NullReferenceException("Delegate.Invoke: the delegate is null (no entries to call)");
        const size_t last = list->size() - 1;
        for (size_t i = 0; i < last; ++i) {
            (*list)[i].call(static_cast<Detail::PassType<A>>(args)...);
        }
        return (*list)[last].call(std::forward<A>(args)...);
    }

    R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

    // a's entries then b's.
    static Delegate Combine(const Delegate& a, const Delegate& b) {
        if (!a.m_List) return b;
        if (!b.m_List) return a;
        auto list = std::make_shared<List>();
        list->reserve(a.m_List->size() + b.m_List->size());
        list->insert(list->end(), a.m_List->begin(), a.m_List->end());
        list->insert(list->end(), b.m_List->begin(), b.m_List->end());
        return Delegate(std::move(list));
    }

    // .NET semantics: removes the LAST occurrence of value's whole invocation
    // list as a contiguous run; with two equal entries only the last goes.
    // Returns source unchanged when the run is not found.
    static Delegate Remove(const Delegate& source, const Delegate& value) {
        if (!source.m_List || !value.m_List) return source;
        const List& src = *source.m_List;
        const List& run = *value.m_List;
        if (run.size() > src.size()) return source;
        for (size_t start = src.size() - run.size() + 1; start-- > 0;) {
            bool match = true;
            for (size_t k = 0; k < run.size() && match; ++k) match = src[start + k].SameIdentity(run[k]);
            if (!match) continue;
            if (run.size() == src.size()) return Delegate();
            auto list = std::make_shared<List>();
            list->reserve(src.size() - run.size());
            list->insert(list->end(), src.begin(), src.begin() + static_cast<std::ptrdiff_t>(start));
            list->insert(list->end(), src.begin() + static_cast<std::ptrdiff_t>(start + run.size()), src.end());
            return Delegate(std::move(list));
        }
        return source;
    }

    Delegate& operator+=(const Delegate& other) { return *this = Combine(*this, other); }
    Delegate& operator-=(const Delegate& other) { return *this = Remove(*this, other); }
    friend Delegate operator+(const Delegate& a, const Delegate& b) { return Combine(a, b); }
    friend Delegate operator-(const Delegate& a, const Delegate& b) { return Remove(a, b); }

    // Equal when both invocation lists have the same length and pairwise
    // equal entries (target, method). Tags do not take part.
    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (a.m_List == b.m_List) return true;
        const List& x = a.Entries();
        const List& y = b.Entries();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i) {
            if (!x[i].SameIdentity(y[i])) return false;
        }
        return true;
    }
    friend bool operator==(const Delegate& a, std::nullptr_t) { return a.IsNull(); }

private:
    using List = std::vector<Entry>;

    explicit Delegate(std::shared_ptr<const List> list) : m_List(std::move(list)) {}

    static std::shared_ptr<const List> MakeList(Entry&& entry) {
        auto list = std::make_shared<List>();
        list->push_back(std::move(entry));
        return list;
    }

    static const List& EmptyList() {
        static const List s_Empty;
        return s_Empty;
    }

    template <class O, class M>
    static void CheckMethodArgs(O* obj, M m) {
        if (obj == nullptr) throw ArgumentNullException("Delegate.FromMethod: obj is null");
        if (m == nullptr) throw ArgumentNullException("Delegate.FromMethod: member function is null");
    }

    // Never holds an empty list: a delegate with no entries is null.
    std::shared_ptr<const List> m_List;
};

template <class... A>
using Action = Delegate<void(A...)>;
template <class R, class... A>
using Func = Delegate<R(A...)>;

} // namespace System
