/*
 * Parses the table text into interfaces and goes on after a fault, so one run reports faults from
 * the whole text. Indentation tells lines apart: a line at the left margin opens an interface, an
 * indented one adds an operation to the interface opened last. Each line is read through a cursor
 * that moves left to right, and the pieces worth keeping are copied into strings. The pointer to
 * the open interface links the two kinds of line; it is null after a rejected header, so the
 * operations below that header are skipped.
 */
#include "sdk/contractgen/ContractTable.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <map>
#include <set>

namespace Sdk::ContractGen {

namespace {

// Names the generated C++ cannot use for an operation or a parameter.
constexpr std::string_view CppKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor",
};

// The casts are needed because std::isdigit and std::isalnum are undefined for negative values,
// which a non-ASCII byte gives where char is signed.
bool IsIdentifier(std::string_view text) {
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front()))) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool IsKeyword(std::string_view text) {
    return std::find(std::begin(CppKeywords), std::end(CppKeywords), text) != std::end(CppKeywords);
}

// Returns a view into the same text, so the result lives no longer than the buffer behind it. A
// text of blanks alone comes back empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Reads one line's pieces left to right; every Take* consumes on success only.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_Text(text) {}

    // Skips blanks first, so spaces after the last mark do not count as leftover text.
    bool AtEnd() {
        SkipSpace();
        return m_Pos >= m_Text.size();
    }

    // Empty when the next character is no letter, digit or underscore; callers test for that. A
    // word may start with a digit, so names still need IsIdentifier.
    std::string_view TakeWord() {
        SkipSpace();
        size_t start = m_Pos;
        while (m_Pos < m_Text.size() && (std::isalnum(static_cast<unsigned char>(m_Text[m_Pos])) || m_Text[m_Pos] == '_')) {
            ++m_Pos;
        }
        return m_Text.substr(start, m_Pos - start);
    }

    // Compares just the next token.size() characters and leaves what follows for the next call. At
    // the end of the text substr gives an empty view, so the comparison fails without reading past
    // the end.
    bool Take(std::string_view token) {
        SkipSpace();
        if (m_Text.substr(m_Pos, token.size()) != token) return false;
        m_Pos += token.size();
        return true;
    }

    // Text up to the ')' that closes the '(' just taken; nullopt when unbalanced.
    std::optional<std::string_view> TakeParenthesised() {
        // Depth starts at 1 for the '(' the caller took. With "int a) -> bool" left, the ')'
        // brings it to 0: "int a" is returned and the cursor stands after the ')'.
        int depth = 1;
        size_t start = m_Pos;
        for (; m_Pos < m_Text.size(); ++m_Pos) {
            if (m_Text[m_Pos] == '(') ++depth;
            if (m_Text[m_Pos] == ')' && --depth == 0) {
                auto inside = m_Text.substr(start, m_Pos - start);
                ++m_Pos;
                return inside;
            }
        }
        return std::nullopt;
    }

    // A type runs to the first space outside angle brackets.
    std::string_view TakeType() {
        SkipSpace();
        size_t start = m_Pos;
        int depth = 0;
        // With "Dictionary<string, int> bare" left, the space after the comma is at depth 1 and
        // kept; the one before bare is at depth 0 and ends the type.
        for (; m_Pos < m_Text.size(); ++m_Pos) {
            char c = m_Text[m_Pos];
            if (c == '<') ++depth;
            if (c == '>') --depth;
            if (depth == 0 && (c == ' ' || c == '\t')) break;
        }
        return m_Text.substr(start, m_Pos - start);
    }

    // A double-quoted text without escapes; nullopt when unterminated.
    std::optional<std::string_view> TakeQuoted() {
        // Blanks are not skipped here, so the opening quote must directly follow the = sign.
        if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '"') return std::nullopt;
        size_t end = m_Text.find('"', m_Pos + 1);
        if (end == std::string_view::npos) return std::nullopt;
        auto text = m_Text.substr(m_Pos + 1, end - m_Pos - 1);
        m_Pos = end + 1;
        return text;
    }

    std::string_view Rest() {
        SkipSpace();
        return m_Text.substr(m_Pos);
    }

private:
    void SkipSpace() {
        while (m_Pos < m_Text.size() && (m_Text[m_Pos] == ' ' || m_Text[m_Pos] == '\t')) ++m_Pos;
    }

    std::string_view m_Text;
    size_t m_Pos = 0;
};

// Splits a parameter list at the commas outside angle brackets.
std::vector<std::string_view> SplitParameters(std::string_view list) {
    std::vector<std::string_view> parts;
    // An empty list means no parameters; without this test the push after the loop would return
    // one empty part.
    if (Trim(list).empty()) return parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == '<') ++depth;
        if (list[i] == '>') --depth;
        // In "Dictionary<string,int> a, int b" the first comma is at depth 1, so the list is split
        // only at the second, giving two parts.
        if (list[i] == ',' && depth == 0) {
            parts.push_back(Trim(list.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The text after the last comma is pushed even when empty, so "int a," yields an empty part
    // that ParseOperation rejects.
    parts.push_back(Trim(list.substr(start)));
    return parts;
}

// Holds the state that spans lines: the open interface, and the line where each name first
// appeared, for the duplicate messages. An instance is good for one text, as Parse moves the table
// out when done.
class TableParser {
public:
    explicit TableParser(TableErrors& errors) : m_Errors(errors) {}

    ContractTable Parse(std::string_view text) {
        int line = 0;
        size_t pos = 0;
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            // A last line without a newline ends where the text ends; pos then becomes size() + 1,
            // which stops the loop.
            if (end == std::string_view::npos) end = text.size();
            std::string_view raw = text.substr(pos, end - pos);
            // ContractGen reads the file in binary mode, so a CRLF line still carries its carriage
            // return here.
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            ++line;
            ParseLine(line, raw);
            pos = end + 1;
        }
        // Has to wait for the last line, when no more operations can come. An interface whose
        // operations were all rejected is reported too. ParseContractTable sorts these faults into
        // line order.
        for (const Interface& iface : m_Table.Interfaces) {
            if (iface.Operations.empty()) Fail(iface.Line, "interface " + iface.Name + " has no operations");
        }
        return std::move(m_Table);
    }

private:
    void ParseLine(int line, std::string_view raw) {
        std::string_view content = Trim(raw);
        if (content.empty() || content.front() == '#') return;
        // Tests raw because Trim has removed the indent from content. raw cannot be empty here,
        // since content is not.
        if (raw.front() == ' ' || raw.front() == '\t') {
            ParseOperation(line, content);
        } else {
            ParseHeader(line, content);
        }
    }

    void ParseHeader(int line, std::string_view content) {
        // Set even when the header proves faulty, so that ParseOperation can tell skipped
        // operations from ones placed before any header.
        m_SawHeader = true;
        LineReader reader(content);
        std::string_view kindWord = reader.TakeWord();
        std::optional<InterfaceKind> kind;
        if (kindWord == "service") kind = InterfaceKind::Service;
        if (kindWord == "listener") kind = InterfaceKind::Listener;
        if (kindWord == "internal") kind = InterfaceKind::Internal;
        if (!kind) {
            Fail(line, "expected an interface header (service, listener or internal), got '" + std::string(content) + "'");
            m_Current = nullptr;
            return;
        }
        Interface iface;
        iface.Line = line;
        iface.Kind = *kind;
        iface.Name = std::string(reader.TakeWord());
        // Closes the previous interface before the checks below. An early return then leaves the
        // following operations unread instead of adding them to the wrong interface.
        m_Current = nullptr;
        if (iface.Name.size() < 2 || iface.Name.front() != 'I' || !IsIdentifier(iface.Name)) {
            Fail(line, "an interface name starts with I, got '" + iface.Name + "'");
            return;
        }
        if (reader.Take(":")) {
            iface.Base = std::string(reader.TakeWord());
            // Searches only the interfaces accepted so far, so a base has to stand above its
            // extension and an interface cannot extend itself. The pointer is used up before the
            // push_back below can move the elements.
            const Interface* base = m_Table.Find(iface.Base);
            if (!base) {
                // A wrong base does not drop the interface: its operations are still read and
                // checked.
                Fail(line, "base interface '" + iface.Base + "' is not defined above");
            } else if (base->Kind != iface.Kind) {
                Fail(line, "base interface " + iface.Base + " is of another kind");
            }
        }
        if (!ParseObsolete(line, reader, iface.Obsolete)) return;
        if (!reader.AtEnd()) {
            Fail(line, "unexpected '" + std::string(reader.Rest()) + "' after the interface name");
            return;
        }
        if (auto first = m_InterfaceLines.find(iface.Name); first != m_InterfaceLines.end()) {
            Fail(line, "duplicate interface " + iface.Name + " (first at line " + std::to_string(first->second) + ")");
            return;
        }
        m_InterfaceLines[iface.Name] = line;
        m_Table.Interfaces.push_back(std::move(iface));
        // push_back may reallocate, so the pointer is taken afresh after each one. It stays valid
        // until the next header, since operations go into the interface and not into this vector.
        m_Current = &m_Table.Interfaces.back();
        // Operation names are compared within one interface only; two interfaces may use the same
        // name.
        m_OperationLines.clear();
    }

    void ParseOperation(int line, std::string_view content) {
        if (!m_Current) {
            // After a faulty header its operations go unread: that fault is reported already.
            if (!m_SawHeader) Fail(line, "operation outside an interface");
            return;
        }
        LineReader reader(content);
        Operation op;
        op.Line = line;
        op.Name = std::string(reader.TakeWord());
        if (op.Name.empty() || !reader.Take("(")) {
            Fail(line, "expected an operation as Name(Type name, ...) [-> Result]");
            return;
        }
        if (!CheckName(line, op.Name, "operation")) return;
        auto parameters = reader.TakeParenthesised();
        if (!parameters) {
            Fail(line, "unbalanced parentheses");
            return;
        }
        std::set<std::string> names;
        for (std::string_view text : SplitParameters(*parameters)) {
            // The name is what follows the last blank, so in "Dictionary<string, int> map" the
            // blank inside the brackets does no harm.
            size_t split = text.find_last_of(" \t");
            if (text.empty() || split == std::string_view::npos) {
                Fail(line, "expected a parameter as Type name, got '" + std::string(text) + "'");
                return;
            }
            Parameter parameter;
            parameter.Name = std::string(text.substr(split + 1));
            auto type = ParseTypeExpr(Trim(text.substr(0, split)));
            if (!type) {
                Fail(line, "malformed type '" + std::string(Trim(text.substr(0, split))) + "'");
                return;
            }
            parameter.Type = std::move(*type);
            if (!CheckName(line, parameter.Name, "parameter")) return;
            if (!names.insert(parameter.Name).second) {
                Fail(line, "duplicate parameter " + parameter.Name + " in " + op.Name);
                return;
            }
            op.Parameters.push_back(std::move(parameter));
        }
        if (reader.Take("->")) {
            std::string_view resultText = reader.TakeType();
            auto result = ParseTypeExpr(resultText);
            if (!result) {
                Fail(line, "malformed result type '" + std::string(resultText) + "'");
                return;
            }
            op.Result = std::move(*result);
        }
        if (!ParseOptions(line, reader, op)) return;
        if (auto first = m_OperationLines.find(op.Name); first != m_OperationLines.end()) {
            Fail(line, "duplicate operation " + op.Name + " in " + m_Current->Name + " (first at line " +
                           std::to_string(first->second) + ")");
            return;
        }
        m_OperationLines[op.Name] = line;
        // Reached only when the whole line has passed, so a faulty line leaves no half-read
        // operation. The order of these pushes is the slot order.
        m_Current->Operations.push_back(std::move(op));
    }

    // Takes the marks in whatever order they are written, and a repeated mark overwrites the
    // earlier one. Their combination is checked only once the line is used up, when all of them
    // are known.
    bool ParseOptions(int line, LineReader& reader, Operation& op) {
        while (!reader.AtEnd()) {
            if (reader.Take("native=")) {
                std::string native(reader.TakeWord());
                if (native.empty()) {
                    Fail(line, "native= needs a name");
                    return false;
                }
                op.Native = native;
            } else if (reader.Take("obsolete=")) {
                auto text = reader.TakeQuoted();
                if (!text || text->empty()) {
                    Fail(line, "obsolete= needs a non-empty text in double quotes");
                    return false;
                }
                op.Obsolete = std::string(*text);
            } else if (reader.Take("bare")) {
                op.Bare = true;
            } else {
                Fail(line, "unknown mark '" + std::string(reader.Rest()) + "' (native=, bare or obsolete=)");
                return false;
            }
        }
        return CheckNativeMarks(line, op);
    }

    // Refuses marks that say nothing new, so each native name has one way of being written. For
    // Login, native=login is the default and native=Login has to be written bare, while
    // native=signIn passes. Relies on m_Current, which ParseOperation has tested.
    bool CheckNativeMarks(int line, const Operation& op) {
        if (!op.Native && !op.Bare) return true;
        if (m_Current->Kind == InterfaceKind::Listener) {
            Fail(line, "listener operations are called by their own names and take no native name");
            return false;
        }
        if (m_Current->Kind == InterfaceKind::Internal) {
            Fail(line, "internal interfaces are never bridged and take no native name");
            return false;
        }
        if (op.Native && op.Bare) {
            Fail(line, "native= and bare exclude each other");
            return false;
        }
        if (op.Native && *op.Native == DefaultNativeName(op.Name)) {
            Fail(line, "native=" + *op.Native + " is the default name; write nothing");
            return false;
        }
        if (op.Native && *op.Native == op.Name) {
            Fail(line, "native=" + *op.Native + " is the operation's own name; write bare");
            return false;
        }
        return true;
    }

    // True also when there is no mark; false only after the fault has been reported.
    bool ParseObsolete(int line, LineReader& reader, std::string& obsolete) {
        if (!reader.Take("obsolete=")) return true;
        auto text = reader.TakeQuoted();
        if (!text || text->empty()) {
            Fail(line, "obsolete= needs a non-empty text in double quotes");
            return false;
        }
        obsolete = std::string(*text);
        return true;
    }

    bool CheckName(int line, const std::string& name, const char* what) {
        if (!IsIdentifier(name)) {
            Fail(line, std::string(what) + " name '" + name + "' is not an identifier");
            return false;
        }
        if (IsKeyword(name)) {
            Fail(line, std::string(what) + " name '" + name + "' is a C++ keyword");
            return false;
        }
        return true;
    }

    void Fail(int line, std::string reason) { m_Errors.push_back(TableError{line, std::move(reason)}); }

    TableErrors& m_Errors;
    ContractTable m_Table;
    Interface* m_Current = nullptr;
    bool m_SawHeader = false;
    std::map<std::string, int> m_InterfaceLines;
    std::map<std::string, int> m_OperationLines;
};

} // namespace

// Searches in table order and gives null for an unknown name. The pointer leads into Interfaces
// and must not be kept while that vector grows.
const Interface* ContractTable::Find(std::string_view name) const {
    for (const Interface& iface : Interfaces) {
        if (iface.Name == name) return &iface;
    }
    return nullptr;
}

ContractTable ParseContractTable(std::string_view text, TableErrors& errors) {
    // Faults are collected apart so that sorting leaves those already in errors alone. The sort is
    // stable and keeps the faults of one line in the order they were found.
    TableErrors found;
    ContractTable table = TableParser(found).Parse(text);
    std::stable_sort(found.begin(), found.end(), [](const TableError& a, const TableError& b) { return a.Line < b.Line; });
    errors.insert(errors.end(), found.begin(), found.end());
    return table;
}

// Services and listeners share one namespace; only internal interfaces live in the other.
std::string_view NamespaceOf(InterfaceKind kind) {
    return kind == InterfaceKind::Internal ? "Quillon::BrennSDK::Native::Server::Svinner" : "Quillon::BrennSDK::Services";
}

std::string DottedNamespaceOf(InterfaceKind kind) {
    std::string dotted;
    std::string_view name = NamespaceOf(kind);
    for (size_t i = 0; i < name.size(); ++i) {
        // Two colons become one dot: the extra ++i steps over the second, which turns
        // Quillon::BrennSDK::Services into Quillon.BrennSDK.Services.
        if (name.substr(i, 2) == "::") {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

std::string DefaultNativeName(std::string_view operation) {
    std::string name(operation);
    // Lowers one ASCII capital and nothing after it, so SDKInit becomes sDKInit. The explicit
    // range keeps the result independent of the locale.
    if (!name.empty() && name.front() >= 'A' && name.front() <= 'Z') name.front() = static_cast<char>(name.front() - 'A' + 'a');
    return name;
}

} // namespace Sdk::ContractGen
