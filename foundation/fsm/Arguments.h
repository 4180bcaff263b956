#pragma once
// FSMing::Arguments: the type-erased argument list a move hands to the
// target's Enter. An empty std::any is null. MakeArguments packs C++ values
// the way the game writes them: text literals, char pointers and string
// views travel as std::string, nullptr (or a null char pointer) as null;
// an std::any is taken as it is.

#include <any>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace FSMing {

using Arguments = std::vector<std::any>;

namespace detail {

template <class A>
std::any ToArgument(A&& value) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, std::any>) {
        return std::forward<A>(value);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return {};
    } else if constexpr (std::is_array_v<std::remove_reference_t<A>> &&
                         (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)) {
        return std::string(value);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        if (value == nullptr) return {};
        return std::string(value);
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        return std::string(value);
    } else {
        static_assert(std::is_copy_constructible_v<D>, "a move argument must be copyable (it travels in std::any)");
        return std::any(std::in_place_type<D>, std::forward<A>(value));
    }
}

} // namespace detail

template <class... A>
Arguments MakeArguments(A&&... values) {
    Arguments list;
    list.reserve(sizeof...(A));
    (list.push_back(detail::ToArgument(std::forward<A>(values))), ...);
    return list;
}

} // namespace FSMing
