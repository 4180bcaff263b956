/*
 * Converts types between the table's text and a tree of names, by recursive descent. Each Read
 * call handles one type and calls itself for the arguments, all sharing one cursor; a fault at any
 * depth makes the whole result nullopt.
 */
#include "sdk/contractgen/TypeExpr.h"

#include <cctype>

namespace Sdk::ContractGen {

namespace {

class TypeReader {
public:
    explicit TypeReader(std::string_view text) : m_Text(text) {}

    std::optional<TypeExpr> ReadAll() {
        auto type = Read();
        SkipSpace();
        // Leftover text is a fault: "int[][]" stops after the first pair of brackets and is
        // rejected.
        if (!type || m_Pos != m_Text.size()) return std::nullopt;
        return type;
    }

private:
    std::optional<TypeExpr> Read() {
        SkipSpace();
        TypeExpr type;
        while (m_Pos < m_Text.size() && IsNameChar(m_Text[m_Pos])) type.Name += m_Text[m_Pos++];
        if (type.Name.empty() || std::isdigit(static_cast<unsigned char>(type.Name.front()))) return std::nullopt;
        SkipSpace();
        // Each level takes its own '>', so the ">>" of "List<List<int>>" closes two lists. The
        // loop reads before it tests, which makes "List<>" malformed.
        if (Take('<')) {
            do {
                auto arg = Read();
                if (!arg) return std::nullopt;
                type.Args.push_back(std::move(*arg));
                SkipSpace();
            } while (Take(','));
            if (!Take('>')) return std::nullopt;
            SkipSpace();
        }
        if (Take('[')) {
            SkipSpace();
            if (!Take(']')) return std::nullopt;
            type.IsArray = true;
        }
        return type;
    }

    static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    void SkipSpace() {
        while (m_Pos < m_Text.size() && (m_Text[m_Pos] == ' ' || m_Text[m_Pos] == '\t')) ++m_Pos;
    }

    bool Take(char c) {
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == c) {
            ++m_Pos;
            return true;
        }
        return false;
    }

    std::string_view m_Text;
    size_t m_Pos = 0;
};

} // namespace

// TypeMap compares this text to tell string and object arguments from their array forms.
std::string TypeExpr::ToString() const {
    std::string text = Name;
    if (!Args.empty()) {
        text += '<';
        for (size_t i = 0; i < Args.size(); ++i) {
            if (i > 0) text += ',';
            text += Args[i].ToString();
        }
        text += '>';
    }
    if (IsArray) text += "[]";
    return text;
}

std::optional<TypeExpr> ParseTypeExpr(std::string_view text) { return TypeReader(text).ReadAll(); }

} // namespace Sdk::ContractGen
