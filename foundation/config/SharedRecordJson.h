#pragma once
// JSON mapping of records held by shared_ptr: the configuration records are
// shared by reference (the applied configuration is also an element of the
// region list, as the Lua game sees them), so lists hold shared_ptr. null
// reads as an empty pointer and an empty pointer writes null.

#include "kiln/base/Json.h"

#include <memory>

namespace System::Json {

template <HasSchema T>
struct Converter<std::shared_ptr<T>> {
    static constexpr bool AcceptsNull = true;
    static void Read(const ordered_json& json, std::shared_ptr<T>& out, ReadContext& context) {
        if (json.is_null()) {
            out.reset();
            return;
        }
        auto value = std::make_shared<T>();
        Converter<T>::Read(json, *value, context);
        out = std::move(value);
    }
    static ordered_json Write(const std::shared_ptr<T>& value) {
        return value ? Converter<T>::Write(*value) : ordered_json(nullptr);
    }
};

} // namespace System::Json
