// Util's size texts, digests, path and text helpers, URL queries and versions.

#include "foundation/helper/Util.h"

#include "foundation/io/OSPath.h"

#include "kiln/base/Guid.h"
#include "kiln/base/Hash.h"
#include "kiln/base/Number.h"
#include "kiln/base/NumberFormat.h"
#include "kiln/base/StringUtil.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Application.h"

#include <limits>

namespace Helper {

namespace {

// Formats sizes and digests, joins and checks paths, escapes text, builds URL queries and compares
// versions. Most functions are pure transformations of their arguments; the exceptions read a
// file, ask the engine for the streaming folder or make a new Guid. Validity and comparison of
// versions both rest on ParseVersion, so they accept exactly the same texts. The digest functions
// for text share GenHashMD5 for their hex form, and RegexUnescape relies on the small character
// helpers below.
constexpr size_t kMinVersionParts = 2;
constexpr size_t kMaxVersionParts = 4;
constexpr std::string_view kNoBreakSpaceUtf8 = "\xC2\xA0";

std::string SizeText(double value) {
    return System::FormatNumber(value, Util::SizeFormat);
}

// Components of a version text, or nullopt when it is not one.
std::optional<std::vector<int32_t>> ParseVersion(std::string_view ver) {
    std::vector<int32_t> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = ver.find('.', start);
        const std::string_view part = ver.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty part covers the empty text, "1..2" and a trailing dot as in "1.2."; the size
        // test refuses a fifth component before it is stored.
        if (part.empty() || parts.size() == kMaxVersionParts) return std::nullopt;
        int64_t value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
            // Tested after every digit, so value never grows past about ten times the int32
            // maximum and the 64-bit product cannot overflow, however long the part is. Leading
            // zeros are harmless: "1.02" reads as 1 and 2.
            if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
        }
        parts.push_back(static_cast<int32_t>(value));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() < kMinVersionParts) return std::nullopt;
    return parts;
}

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

bool IsWordChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

[[noreturn]] void ThrowBadEscape(std::string_view content, std::string_view why) {
    throw System::ArgumentException("Util.RegexUnescape, " + std::string(why) + ": " + std::string(content));
}

} // namespace

// ---- Byte sizes ----

std::string Util::B2KB(int64_t B) {
    return SizeText(static_cast<double>(B) / COMPUTER_CARRY_NUMBER);
}

std::string Util::B2MB(int64_t B) {
    return SizeText(static_cast<double>(B) / static_cast<double>(BytesPerMegabyte));
}

std::string Util::KB2MB(int64_t KB) {
    return SizeText(static_cast<double>(KB) / COMPUTER_CARRY_NUMBER);
}

std::string Util::B2KBOrMB(int64_t B) {
    if (B % COMPUTER_CARRY_NUMBER != 0) {
        const double kb = static_cast<double>(B) / COMPUTER_CARRY_NUMBER;
        // Sizes that are not whole kilobytes keep two decimals in either unit. 1572865 bytes are
        // just over 1536 KB, so they go on to the second division and print as "1.50MB".
        if (kb < COMPUTER_CARRY_NUMBER) return SizeText(kb) + "KB";
        return SizeText(kb / COMPUTER_CARRY_NUMBER) + "MB";
    }
    const int64_t k = B / COMPUTER_CARRY_NUMBER;
    // Whole kilobytes below one megabyte print as an integer without decimals. From there on the
    // text has decimals again: 3145728 bytes give k = 3072 and "3.00MB".
    if (B < BytesPerMegabyte) return System::ToString(k) + "KB";
    return SizeText(static_cast<double>(k) / COMPUTER_CARRY_NUMBER) + "MB";
}

// ---- Digests ----

std::string Util::GenMD5(std::string_view content) {
    return GenHashMD5(System::Security::Hash::Md5(content));
}

std::string Util::GenHmacMD5(std::string_view key, std::string_view content) {
    return GenHashMD5(System::Security::Hash::HmacMd5(key, content));
}

std::string Util::GenFileMD5(const std::string& path) {
    // Checked apart from the read so that callers can tell a missing file from an unreadable one
    // by the exception type.
    if (!FileExists(path)) throw System::FileNotFoundException("Util.GenFileMD5, file not found: " + path);
    std::optional<std::string> digest = System::Security::Hash::Md5File(path);
    if (!digest) throw System::IOException("Util.GenFileMD5, cannot read file: " + path);
    return *std::move(digest);
}

// Does no hashing itself: bytes must already be the digest. The 16 bytes of an MD5 give 32
// characters.
std::string Util::GenHashMD5(std::span<const uint8_t> bytes) {
    return System::Security::Hash::ToHexLower(bytes);
}

// ---- Paths and texts ----

std::string Util::PathCombine(const std::vector<std::string>& paths) {
    std::string out;
    for (const std::string& part : paths) {
        if (part.empty()) continue;
        // A separator is added only where the text so far does not end in one, of either kind.
        // "a\" and "b" therefore become "a\b" here, and "a/b" after the final conversion.
        if (!out.empty() && out.back() != '/' && out.back() != '\\') out.push_back('/');
        out.append(part);
    }
    return System::IO::OSPath::ToForwardSlashes(out);
}

std::string Util::GetFileNameWithoutExtension(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Searched in the name alone, so a dot in a folder name does no harm. Only the last extension
    // goes: "v1.2/pack.tar.gz" gives "pack.tar", and a name such as ".cfg" gives an empty text.
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

std::string Util::GetStreamingAssetsPath() {
    std::string folder = KilnEngine::Application::streamingAssetsPath();
    if (KilnEngine::Application::isMobilePlatform() && System::StringUtil::Contains(folder, FILE_SCHEMA)) return folder;
    return FILE_SCHEMA + folder;
}

std::string Util::GetStreamingAssetsURL(std::string_view file) {
    // An empty name skips the check and yields the folder's URL with a trailing slash.
    if (!file.empty()) {
        std::string why;
        // Only the check: the folder stands in for the packaged one.
        if (!System::IO::OSPath::TryCombineInside("streaming", file, &why))
            throw System::ArgumentException("Util.GetStreamingAssetsURL, file:" + std::string(file) + ", " + why);
    }
    return GetStreamingAssetsPath() + "/" + std::string(file);
}

std::string Util::NoBreakingSpace(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // Comparing single bytes is enough in UTF-8: every byte of a multi-byte character is 0x80
        // or above, so 0x20 can only be a real space. Each one grows to two bytes.
        if (c == ' ') out.append(kNoBreakSpaceUtf8);
        else out.push_back(c);
    }
    return out;
}

std::string Util::RegexEscape(std::string_view content) {
    std::string out;
    out.reserve(content.size());
    for (char c : content) {
        switch (c) {
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\f': out.append("\\f"); break;
        case '\r': out.append("\\r"); break;
        case ' ': case '#': case '$': case '(': case ')': case '*': case '+': case '.':
        case '?': case '[': case '\\': case '^': case '{': case '|':
            out.push_back('\\');
            out.push_back(c);
            break;
        default: out.push_back(c);
        }
    }
    return out;
}

std::string Util::RegexUnescape(std::string_view content) {
    if (content.find('\\') == std::string_view::npos) return std::string(content);
    // Escapes name UTF-16 units (\uD83D\uDE00), so the work is done in UTF-16.
    const std::u16string in = System::Text::Utf8ToUtf16(content);
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    // Reads exactly count digits at i and moves i past them. i never exceeds in.size(), so the
    // subtraction cannot wrap, and with at most four digits the value fits one UTF-16 unit.
    auto hexDigits = [&](size_t count) -> char16_t {
        if (in.size() - i < count) ThrowBadEscape(content, "insufficient hex digits");
        unsigned value = 0;
        for (size_t k = 0; k < count; ++k) {
            const int digit = HexValue(in[i + k]);
            if (digit < 0) ThrowBadEscape(content, "insufficient hex digits");
            value = value * 16 + static_cast<unsigned>(digit);
        }
        i += count;
        return static_cast<char16_t>(value);
    };
    while (i < in.size()) {
        const char16_t c = in[i++];
        if (c != u'\\') {
            out.push_back(c);
            continue;
        }
        if (i >= in.size()) ThrowBadEscape(content, "illegal \\ at end of pattern");
        const char16_t e = in[i++];
        switch (e) {
        case u'a': out.push_back(u'\a'); break;
        case u'b': out.push_back(u'\b'); break;
        case u'e': out.push_back(u'\x1B'); break;
        case u'f': out.push_back(u'\f'); break;
        case u'n': out.push_back(u'\n'); break;
        case u'r': out.push_back(u'\r'); break;
        case u't': out.push_back(u'\t'); break;
        case u'v': out.push_back(u'\v'); break;
        case u'x': out.push_back(hexDigits(2)); break;
        case u'u': out.push_back(hexDigits(4)); break;
        case u'c': {
            if (i >= in.size()) ThrowBadEscape(content, "missing control character");
            char16_t ch = in[i++];
            if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 0x20);
            // After lowercase letters are raised, '@' to '_' map onto codes 0 to 31. "\cj" becomes
            // 'J', 0x4A - 0x40 = 10, a line feed.
            if (ch < u'@' || ch > u'_') ThrowBadEscape(content, "unrecognized control character");
            out.push_back(static_cast<char16_t>(ch - u'@'));
            break;
        }
        default:
            if (e >= u'0' && e <= u'7') {
                // Up to three octal digits.
                unsigned value = static_cast<unsigned>(e - u'0');
                // The first digit is already in value, so at most two more are taken. "\101" gives
                // 65, 'A'; "\1019" stops after the third digit and leaves the 9 as plain text.
                for (int k = 0; k < 2 && i < in.size() && in[i] >= u'0' && in[i] <= u'7'; ++k)
                    value = value * 8 + static_cast<unsigned>(in[i++] - u'0');
                // Larger codes keep their low byte, as Perl-style engines do.
                out.push_back(static_cast<char16_t>(value & 0xFF));
            } else if (IsWordChar(e)) {
                // Letters without a meaning above, the digits 8 and 9 and the underscore end here
                // instead of passing through as themselves.
                ThrowBadEscape(content, "unrecognized escape sequence");
            } else {
                // Punctuation and spaces stand for themselves, which undoes the backslashes
                // RegexEscape puts before them.
                out.push_back(e);
            }
        }
    }
    return System::Text::Utf16ToUtf8(out);
}

std::string Util::ToUrlParameters(const std::vector<UrlParameter>& parameters, std::string_view linkParameters) {
    std::string builder(linkParameters);
    for (const UrlParameter& parameter : parameters) {
        if (parameter.first.empty() || !parameter.second || parameter.second->empty()) continue;
        // The test on builder avoids a leading '&' when linkParameters is empty: a=1, b missing
        // and c=3 give "a=1&c=3". Skipped pairs leave no separator behind.
        if (!builder.empty()) builder.push_back('&');
        builder.append(parameter.first).append("=").append(*parameter.second);
    }
    return builder;
}

std::string Util::GenGuid() {
    return System::Guid::NewGuid().ToString();
}

// ---- Versions ----

bool Util::IsVersionValid(std::string_view ver) {
    return ParseVersion(ver).has_value();
}

bool Util::TryCompareVersion(std::string_view ver1, std::string_view ver2, int32_t& result) {
    const std::optional<std::vector<int32_t>> a = ParseVersion(ver1);
    const std::optional<std::vector<int32_t>> b = ParseVersion(ver2);
    if (!a || !b) {
        // Result is set on failure too, to a value that no comparison produces.
        result = -2;
        return false;
    }
    result = 0;
    for (size_t i = 0; i < kMaxVersionParts; ++i) {
        // A missing component sits below every present one (1.2 < 1.2.0).
        const int64_t left = i < a->size() ? (*a)[i] : -1;
        const int64_t right = i < b->size() ? (*b)[i] : -1;
        if (left != right) {
            // The first difference decides, compared as numbers and not as text: "1.10" is newer
            // than "1.9".
            result = left > right ? 1 : -1;
            break;
        }
    }
    return true;
}

} // namespace Helper
