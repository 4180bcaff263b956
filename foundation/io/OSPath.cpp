/*
 * Joins and trims paths as plain text, without looking at the file system. The Combine overloads
 * put a separator between the parts and turn backslashes round at the end. The inside variants
 * instead split the relative name into segments, resolve the dots and refuse what would leave the
 * folder; the throwing one wraps the one that returns an optional.
 */
#include "foundation/io/OSPath.h"

#include "kiln/base/Exceptions.h"

namespace System::IO {

namespace {

constexpr char kSeparator = '/';

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Writes a NUL as the two characters \0, so it stays visible in the error text.
std::string Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

} // namespace

std::string OSPath::ToForwardSlashes(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = kSeparator;
    }
    return out;
}

std::string OSPath::Combine(std::string_view path1, std::string_view path2) {
    std::string joined;
    joined.reserve(path1.size() + path2.size() + 1);
    joined.append(path1).append(1, kSeparator).append(path2);
    return ToForwardSlashes(joined);
}

std::string OSPath::Combine(std::string_view path1, std::string_view path2, std::string_view path3) {
    return Combine(std::vector<std::string>{std::string(path1), std::string(path2), std::string(path3)});
}

std::string OSPath::Combine(std::string_view path1, std::string_view path2, std::string_view path3,
                            std::string_view path4) {
    return Combine(std::vector<std::string>{std::string(path1), std::string(path2), std::string(path3),
                                            std::string(path4)});
}

// Separators go between parts even when one is empty: "a", "", "b" gives "a//b", and an empty list
// gives an empty string.
std::string OSPath::Combine(const std::vector<std::string>& paths) {
    std::string joined;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) joined += kSeparator;
        joined += paths[i];
    }
    return ToForwardSlashes(joined);
}

std::string OSPath::GetFilePathWithoutExtension(std::string_view path) {
    const std::string slashed = ToForwardSlashes(path);
    const size_t lastSeparator = slashed.find_last_of(kSeparator);
    const size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    std::string name = slashed.substr(nameStart);
    // The dot is looked for in the file name alone, so "a.b/c" stays whole. Only the last
    // extension goes ("a.tar.gz" becomes "a.tar"), and a name such as "dir/.cfg" shrinks to
    // "dir/".
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    if (lastSeparator == std::string::npos) return name;
    return slashed.substr(0, lastSeparator) + kSeparator + name;
}

std::optional<std::string> OSPath::TryCombineInside(std::string_view folder, std::string_view relative,
                                                    std::string* error) {
    auto refuse = [&](std::string_view why) -> std::optional<std::string> {
        if (error != nullptr) {
            *error = "path " + Quote(relative) + " refused for folder " + Quote(folder) + ": " + std::string(why);
        }
        return std::nullopt;
    };
    if (relative.empty()) return refuse("empty name");
    if (relative.find('\0') != std::string_view::npos || folder.find('\0') != std::string_view::npos) {
        return refuse("contains NUL");
    }
    if (IsSeparator(relative.front())) return refuse("absolute name");
    // Catches "C:x" as well as "C:/x"; neither begins with a separator, so the check above lets
    // both through.
    if (relative.size() >= 2 && IsAsciiLetter(relative[0]) && relative[1] == ':') {
        return refuse("drive-qualified name");
    }

    // The segments are views into the caller's text and are copied only when the result is built.
    std::vector<std::string_view> segments;
    size_t start = 0;
    // The bound is inclusive because start may equal the size after a trailing separator; that
    // yields one empty segment, which is skipped.
    while (start <= relative.size()) {
        size_t end = start;
        while (end < relative.size() && !IsSeparator(relative[end])) ++end;
        const std::string_view segment = relative.substr(start, end - start);
        if (segment == "..") {
            // The depth is checked at each step, not just at the end: "a/../../b" is refused at
            // the second "..", while "a/x/../b" becomes "a/b".
            if (segments.empty()) return refuse("climbs out of the folder");
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }

    // Trailing slashes are trimmed so that the join adds exactly one, but a lone "/" is kept,
    // since it is the root.
    std::string result = ToForwardSlashes(folder);
    while (result.size() > 1 && result.back() == kSeparator) result.pop_back();
    for (std::string_view segment : segments) {
        // An empty folder keeps the result relative.
        if (!result.empty() && result.back() != kSeparator) result += kSeparator;
        result.append(segment);
    }
    return result;
}

std::string OSPath::CombineInside(std::string_view folder, std::string_view relative) {
    std::string error;
    auto combined = TryCombineInside(folder, relative, &error);
    if (!combined) throw ArgumentException("OSPath.CombineInside: " + error);
    return *combined;
}

} // namespace System::IO
