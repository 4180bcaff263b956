/*
 * Checks a host value's kind and converts it to a C++ type chosen at compile time, one
 * specialization per type or family of types. A mismatch is reported as an empty optional, not an
 * exception, so callers test the result before using it. The enum reader builds on the int32_t
 * reader and inherits its checks.
 */
#pragma once
// Sdk::HostAnswer<T>: how a host's answer reads as the C++ type an operation
// returns or a callback takes; nullopt when the answer has another kind.
// Texts that may be null (std::optional<std::string>) take a null answer;
// plain texts, flags and numbers do not. Integers take whole numbers in
// their range only.

#include "platform/minigame/HostValue.h"

#include "foundation/helper/EWebGLOperatingSystem.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Sdk {

using KilnEngine::MiniGame::HostArgs;
using KilnEngine::MiniGame::HostValue;

// Left undefined on purpose of the specializations below: using a type that none of them covers
// fails to compile.
template <class T>
struct HostAnswer;

template <>
struct HostAnswer<bool> {
    static std::optional<bool> Read(const HostValue& value) { return value.AsBool(); }
};

template <>
struct HostAnswer<double> {
    static std::optional<double> Read(const HostValue& value) { return value.AsNumber(); }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct HostAnswer<T> {
    static std::optional<T> Read(const HostValue& value) {
        const std::optional<double> number = value.AsNumber();
        // Fractions are refused rather than rounded: 3.0 reads as 3, 3.5 as nullopt. NaN also
        // fails here because it is unequal to itself, while an infinity equals its own truncation
        // and is stopped by the range test.
        if (!number || std::trunc(*number) != *number) return std::nullopt;
        // The range is tested before the cast because converting an out-of-range double to an
        // integer is undefined behaviour. For int32_t, 2147483648 is refused.
        if (*number < static_cast<double>(std::numeric_limits<T>::lowest()) ||
            *number > static_cast<double>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(*number);
    }
};

template <>
struct HostAnswer<EWebGLOperatingSystem> {
    static std::optional<EWebGLOperatingSystem> Read(const HostValue& value) {
        const std::optional<int32_t> code = HostAnswer<int32_t>::Read(value);
        if (!code) return std::nullopt;
        // The code is not compared with the named enumerators, so a value may come back that
        // matches none of them; a switch over it needs a default.
        return static_cast<EWebGLOperatingSystem>(*code);
    }
};

template <>
struct HostAnswer<std::string> {
    static std::optional<std::string> Read(const HostValue& value) {
        const std::string* text = value.AsText();
        if (!text) return std::nullopt;
        // The text is copied, so the result does not depend on the host value's lifetime.
        return *text;
    }
};

template <>
struct HostAnswer<std::optional<std::string>> {
    static std::optional<std::optional<std::string>> Read(const HostValue& value) {
        // The two layers mean different things: the outer optional is filled and the inner one
        // empty for a null answer, while nullopt below empties the outer one and reports a wrong
        // kind.
        if (value.IsNull()) return std::optional<std::string>();
        const std::string* text = value.AsText();
        if (!text) return std::nullopt;
        return std::optional<std::string>(*text);
    }
};

template <>
struct HostAnswer<std::vector<std::string>> {
    static std::optional<std::vector<std::string>> Read(const HostValue& value) {
        const std::vector<HostValue>* items = value.AsList();
        if (!items) return std::nullopt;
        std::vector<std::string> texts;
        texts.reserve(items->size());
        for (const HostValue& item : *items) {
            const std::string* text = item.AsText();
            // One item that is not text rejects the whole list, so positions never shift. An empty
            // list is a valid answer and gives an empty vector.
            if (!text) return std::nullopt;
            texts.push_back(*text);
        }
        return texts;
    }
};

} // namespace Sdk
