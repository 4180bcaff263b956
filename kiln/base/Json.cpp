/*
 * Supplies the untemplated parts of JSON reading and writing: error paths, strict number parsing,
 * and the wrappers around nlohmann's parser and writer. Text passes a nesting check before it
 * reaches the parser, and library exceptions leave as FormatException, so callers need to catch
 * one family of errors. ReadContext grows a path string as a reader descends, and its Fail methods
 * put that path in front of the problem.
 */
#include "kiln/base/Json.h"

#include "kiln/base/JsonOrderedParse.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace System::Json {

void ReadContext::Fail(std::string_view problem) const {
    std::string message = m_Path;
    message += ": ";
    message += problem;
    throw FormatException(std::move(message));
}

// Integers and floats both have the type name "number", so the "got" part cannot tell them apart.
void ReadContext::FailType(std::string_view expected, const ordered_json& actual) const {
    std::string problem = "expected ";
    problem += expected;
    problem += ", got ";
    problem += actual.type_name();
    Fail(problem);
}

// Returns the path length from before the append, the point to cut back to when leaving the
// member. Entering "cfg_ver" from "RemoteVersion" returns 13 and leaves "RemoteVersion.cfg_ver".
// EnterIndex and EnterKey work the same way.
size_t ReadContext::EnterMember(std::string_view name) {
    size_t mark = m_Path.size();
    m_Path += '.';
    m_Path += name;
    return mark;
}

size_t ReadContext::EnterIndex(size_t index) {
    size_t mark = m_Path.size();
    m_Path += '[';
    m_Path += std::to_string(index);
    m_Path += ']';
    return mark;
}

// Quotes set a map key apart from an array index: ["3"] against [3]. The key is copied without
// escaping.
size_t ReadContext::EnterKey(std::string_view key) {
    size_t mark = m_Path.size();
    m_Path += "[\"";
    m_Path += key;
    m_Path += "\"]";
    return mark;
}

namespace detail {

// Succeeds if the entire text is one number that fits T; otherwise out keeps its value. from_chars
// skips no whitespace and takes no leading '+', so " 12", "+12" and "12x" all fail, as does "-1"
// for an unsigned type.
template <class T>
static bool ParseWhole(std::string_view text, T& out) {
    if (text.empty()) return false;
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool ParseInt64(std::string_view text, int64_t& out) { return ParseWhole(text, out); }
bool ParseUInt64(std::string_view text, uint64_t& out) { return ParseWhole(text, out); }

bool ParseFiniteDouble(std::string_view text, double& out) {
    double value = 0;
    // from_chars accepts "inf" and "nan" as doubles, so finiteness needs its own test.
    if (!ParseWhole(text, value) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// Goes through the shortest decimal text that identifies the float, so that 0.1f becomes the
// double 0.1. A plain cast would give 0.10000000149011612 and write those digits into the JSON.
double ShortestFloatAsDouble(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    double widened = static_cast<double>(value);
    if (error != std::errc()) return widened;
    std::from_chars(buffer, end, widened);
    return widened;
}

} // namespace detail

namespace {

// nlohmann prefixes "[json.exception.parse_error.101] "; logs need only the rest.
std::string WithoutLibraryTag(const char* what) {
    std::string_view text = what;
    if (!text.empty() && text.front() == '[') {
        auto close = text.find("] ");
        if (close != std::string_view::npos) text.remove_prefix(close + 2);
    }
    return std::string(text);
}

// The parser itself is iterative, but everything that walks the tree later
// (copies, writers, record readers) recurses, so depth is capped up front.
// Brackets inside strings do not count; malformed text is left to the parser.
void CheckNesting(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is consumed unseen, so an escaped quote does not end
            // the string and an escaped backslash does not escape what follows it.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            // With a limit of 512, the 513th open bracket throws; 513 leading '[' report byte 513.
            if (++depth > MaxNestingDepth) {
                throw FormatException("Json: nesting deeper than " + std::to_string(MaxNestingDepth) +
                                      " levels at byte " + std::to_string(i + 1));
            }
            break;
        case ']':
        case '}':
            // Stray closers must not push the depth below zero, or they would buy extra levels for
            // the brackets after them.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
}

} // namespace

ordered_json ParseValue(std::string_view text) {
    // This must come first: by the time ParseOrdered returns, the deep tree would already exist.
    CheckNesting(text);
    try {
        return ParseOrdered(text);
    } catch (const nlohmann::json::exception& e) {
        // parse_error texts carry line, column and the bytes last read.
        throw FormatException("Json: " + WithoutLibraryTag(e.what()));
    }
}

// The error string is written on failure alone, so after a success it still holds whatever the
// caller had in it. Exceptions other than FormatException, such as running out of memory, pass
// through.
std::optional<ordered_json> TryParseValue(std::string_view text, std::string* error) {
    try {
        return ParseValue(text);
    } catch (const FormatException& e) {
        if (error != nullptr) *error = e.Message();
        return std::nullopt;
    }
}

std::string SerializeValue(const ordered_json& value, bool indented) {
    try {
        return value.dump(indented ? IndentSpaces : -1, ' ', false, ordered_json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& e) {
        throw FormatException("Json: cannot serialize: " + WithoutLibraryTag(e.what()));
    }
}

} // namespace System::Json
