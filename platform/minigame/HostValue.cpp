/*
 * Builds, reads and compares tagged values: m_Kind says which one of the payload members counts,
 * and the others keep their defaults. Reading a value as another kind gives nullopt instead of
 * converting it.
 */
#include "platform/minigame/HostValue.h"

#include <utility>

namespace KilnEngine::MiniGame {

HostValue HostValue::Bytes(std::vector<uint8_t> bytes) {
    HostValue value;
    value.m_Kind = Kind::Bytes;
    value.m_Bytes = std::move(bytes);
    return value;
}

HostValue HostValue::List(std::vector<HostValue> items) {
    HostValue value;
    value.m_Kind = Kind::List;
    value.m_List = std::move(items);
    return value;
}

// A stored false comes back as an engaged optional, so callers must test the optional before its
// value.
std::optional<bool> HostValue::AsBool() const {
    if (m_Kind != Kind::Bool) return std::nullopt;
    return m_Bool;
}

std::optional<double> HostValue::AsNumber() const {
    if (m_Kind != Kind::Number) return std::nullopt;
    return m_Number;
}

bool operator==(const HostValue& a, const HostValue& b) {
    // No conversion between kinds: the number 1 differs from true and from "1", and null differs
    // from empty text.
    if (a.m_Kind != b.m_Kind) return false;
    switch (a.m_Kind) {
    case HostValue::Kind::Null: return true;
    case HostValue::Kind::Bool: return a.m_Bool == b.m_Bool;
    case HostValue::Kind::Number: return a.m_Number == b.m_Number;
    case HostValue::Kind::Text: return a.m_Text == b.m_Text;
    case HostValue::Kind::Bytes: return a.m_Bytes == b.m_Bytes;
    // Compares sizes and then items through this same operator, so nested lists are compared in
    // depth.
    case HostValue::Kind::List: return a.m_List == b.m_List;
    }
    return false;
}

const char* KindName(HostValue::Kind kind) {
    switch (kind) {
    case HostValue::Kind::Null: return "null";
    case HostValue::Kind::Bool: return "bool";
    case HostValue::Kind::Number: return "number";
    case HostValue::Kind::Text: return "text";
    case HostValue::Kind::Bytes: return "bytes";
    case HostValue::Kind::List: return "list";
    }
    return "?";
}

} // namespace KilnEngine::MiniGame
