#pragma once
// KilnEngine::MiniGame::HostValue: what travels between the client and a
// mini-game host - nothing (null), a flag, a number, a text, bytes or a list
// of values. Operation arguments are a list of them (HostArgs); an answer is
// one value (a callback's several arguments come as a list).
//
// The readers give null (or nullopt) for any other kind, so a caller can tell
// an ill-typed answer from a good one; Kind names the kind for its log.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KilnEngine::MiniGame {

class HostValue {
public:
    enum class Kind { Null, Bool, Number, Text, Bytes, List };

    HostValue() = default;
    HostValue(bool value) : m_Kind(Kind::Bool), m_Bool(value) {}
    HostValue(int32_t value) : m_Kind(Kind::Number), m_Number(value) {}
    HostValue(int64_t value) : m_Kind(Kind::Number), m_Number(static_cast<double>(value)) {}
    HostValue(double value) : m_Kind(Kind::Number), m_Number(value) {}
    HostValue(std::string value) : m_Kind(Kind::Text), m_Text(std::move(value)) {}
    HostValue(const char* value) : m_Kind(Kind::Text), m_Text(value ? value : "") {}

    static HostValue Bytes(std::vector<uint8_t> bytes);
    static HostValue List(std::vector<HostValue> items);

    Kind kind() const noexcept { return m_Kind; }
    bool IsNull() const noexcept { return m_Kind == Kind::Null; }
    std::optional<bool> AsBool() const;
    std::optional<double> AsNumber() const;
    const std::string* AsText() const noexcept { return m_Kind == Kind::Text ? &m_Text : nullptr; }
    const std::vector<uint8_t>* AsBytes() const noexcept { return m_Kind == Kind::Bytes ? &m_Bytes : nullptr; }
    const std::vector<HostValue>* AsList() const noexcept { return m_Kind == Kind::List ? &m_List : nullptr; }

    friend bool operator==(const HostValue& a, const HostValue& b);

private:
    Kind m_Kind = Kind::Null;
    bool m_Bool = false;
    double m_Number = 0.0;
    std::string m_Text;
    std::vector<uint8_t> m_Bytes;
    std::vector<HostValue> m_List;
};

using HostArgs = std::vector<HostValue>;

// "null", "bool", "number", "text", "bytes", "list".
const char* KindName(HostValue::Kind kind);

} // namespace KilnEngine::MiniGame
