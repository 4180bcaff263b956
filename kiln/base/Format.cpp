/*
 * Expands composite format strings such as "{0,-8:X4}" into text. FormatList copies literal
 * stretches, collapses doubled braces and walks each item with an ItemParser; the chosen argument
 * then renders itself through ToText and AppendAligned pads the result. A syntax error or an index
 * without an argument throws FormatException, so the caller never receives partial output.
 */
#include "kiln/base/Format.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Number.h"

namespace System {

namespace {

// The same limits .NET puts on items; they also keep a bad composite from
// asking for a gigabyte of padding.
constexpr int64_t kMaxIndex = 1000000;
// Exclusive, like the index limit: the widest accepted alignment is 999999.
constexpr int64_t kMaxAlignment = 1000000;

[[noreturn]] void ThrowComposite(std::string_view composite, size_t position, const std::string& why) {
    throw FormatException("Format: " + why + " at position " + std::to_string(position) + " in \"" +
                          std::string(composite) + "\"");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the composite string. Peek() yields '\0' at the end, so the loops that compare
// characters stop there without a bounds test of their own.
class ItemParser {
public:
    ItemParser(std::string_view composite, size_t pos) : m_Text(composite), m_Pos(pos) {}

    size_t Pos() const { return m_Pos; }
    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_Text[m_Pos]; }
    void Skip() { ++m_Pos; }
    void SkipSpaces() {
        while (Peek() == ' ') ++m_Pos;
    }

    // Reads at least one digit and accepts values below limit. Checking after each digit keeps
    // value small before the next multiplication, so a long digit run cannot overflow: with a
    // limit of 1000000, "1000000" throws at its seventh digit.
    int64_t Number(int64_t limit, const char* what) {
        if (!IsDigit(Peek())) ThrowComposite(m_Text, m_Pos, std::string("expected ") + what);
        int64_t value = 0;
        while (IsDigit(Peek())) {
            value = value * 10 + (Peek() - '0');
            if (value >= limit) ThrowComposite(m_Text, m_Pos, std::string(what) + " too large");
            ++m_Pos;
        }
        return value;
    }

private:
    std::string_view m_Text;
    size_t m_Pos;
};

// Positive alignment pads on the left, negative on the right, and text at or over the width is
// never cut: "ab" with -5 becomes "ab" plus three spaces. Width counts UTF-16 units rather than
// bytes, and zero skips the counting.
void AppendAligned(std::string& out, const std::string& text, int64_t alignment) {
    const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
    const size_t length = width == 0 ? 0 : Text::Utf16Length(text);
    const size_t padding = length < width ? width - length : 0;
    if (alignment > 0) out.append(padding, ' ');
    out.append(text);
    if (alignment < 0) out.append(padding, ' ');
}

} // namespace

std::string FormatArg::ToText(std::string_view format) const {
    switch (m_Kind) {
    case Kind::Null:
        return {};
    case Kind::Signed: {
        const bool negative = m_Signed < 0;
        // Negation happens in unsigned arithmetic because negating the most negative signed value
        // would overflow. For -5 the cast gives 2^64 - 5, and subtracting that from 0 wraps to 5.
        const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(m_Signed) : static_cast<uint64_t>(m_Signed);
        return Detail::FormatInteger(magnitude, negative, m_Bits, format);
    }
    case Kind::Unsigned:
        return Detail::FormatInteger(m_Bits, false, m_Bits, format);
    case Kind::Double:
        return FormatNumber(m_Double, format);
    case Kind::Float:
        // Narrowing lets overload resolution see a float; 0.1f treated as a double would be
        // 0.10000000149011612.
        return FormatNumber(static_cast<float>(m_Double), format);
    case Kind::Bool:
        return ToString(m_Bits != 0);
    case Kind::String:
        // The format string has no effect on strings, nor on the null and bool cases above.
        return std::string(m_Text);
    case Kind::Custom:
        return m_Writer(m_Object, format);
    }
    return {};
}

std::string FormatList(std::string_view composite, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(composite.size());
    size_t i = 0;
    while (i < composite.size()) {
        const size_t brace = composite.find_first_of("{}", i);
        if (brace == std::string_view::npos) {
            out.append(composite.substr(i));
            break;
        }
        out.append(composite.substr(i, brace - i));
        const char c = composite[brace];
        // Tested before item parsing, so "{{0}}" comes out as the literal text "{0}" and uses no
        // argument.
        if (brace + 1 < composite.size() && composite[brace + 1] == c) {
            out.push_back(c); // "{{" or "}}"
            i = brace + 2;
            continue;
        }
        if (c == '}') ThrowComposite(composite, brace, "unmatched '}'");

        ItemParser p(composite, brace + 1);
        const int64_t index = p.Number(kMaxIndex, "argument index");
        p.SkipSpaces();
        int64_t alignment = 0;
        if (p.Peek() == ',') {
            p.Skip();
            p.SkipSpaces();
            // Number() accepts digits only, so the sign is consumed here and applied afterwards:
            // "{0,-8}" gives -8.
            const bool left = p.Peek() == '-';
            if (left) p.Skip();
            alignment = p.Number(kMaxAlignment, "alignment");
            if (left) alignment = -alignment;
            p.SkipSpaces();
        }
        std::string_view format;
        if (p.Peek() == ':') {
            p.Skip();
            const size_t start = p.Pos();
            // The format runs to the first '}', so doubled braces are not an escape inside it.
            while (!p.AtEnd() && p.Peek() != '}') {
                if (p.Peek() == '{') ThrowComposite(composite, p.Pos(), "'{' inside an item's format string");
                p.Skip();
            }
            format = composite.substr(start, p.Pos() - start);
        }
        // This also catches text that ends inside an item, as Peek() then returns '\0'.
        if (p.Peek() != '}') ThrowComposite(composite, brace, "unclosed or malformed format item");
        if (static_cast<uint64_t>(index) >= args.size()) {
            ThrowComposite(composite, brace,
                           "argument index " + std::to_string(index) + " out of range (" +
                               std::to_string(args.size()) + " arguments)");
        }
        AppendAligned(out, args[static_cast<size_t>(index)].ToText(format), alignment);
        i = p.Pos() + 1;
    }
    return out;
}

} // namespace System
