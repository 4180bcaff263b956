#pragma once
// JSON text to nlohmann::ordered_json in time linear in the text.
//
// nlohmann's own parse of an ordered_json looks every key up among the
// members read so far (its ordered map searches linearly), so an object of n
// keys costs n² comparisons: a few hundred thousand keys take minutes. This
// parse builds each object by appending, with a hash index of its keys once it
// has more than a few, and gives the same value as ordered_json::parse:
// members in text order, a repeated key kept at its first place with its last
// value, and the same nlohmann exceptions (parse_error with line and column)
// for bad text. Strict: nothing but white space may follow the value.

#include <nlohmann/json.hpp>

#include <string_view>

namespace System::Json {

nlohmann::ordered_json ParseOrdered(std::string_view text);

} // namespace System::Json
