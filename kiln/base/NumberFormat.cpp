/*
 * Formats numbers by .NET-style format strings. The public functions pack the value into an Input,
 * and FormatInput sends it to the shortest text (empty format), to a standard format such as "F2",
 * or to a custom pattern such as "#,##0.00". A custom pattern is split into sections, the chosen
 * one is parsed into tokens and counts, the number is scaled and rounded to fit them, and
 * RenderSection writes it out. Rounding works on decimal digits read as 0.ddd * 10^exponent, so
 * exponent is the number of digits before the point. Bad formats throw FormatException.
 */
#include "kiln/base/NumberFormat.h"

#include "kiln/base/DecimalDigits.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Number.h"

#include <cmath>
#include <optional>
#include <vector>

namespace System {

namespace {

using Detail::DecimalDigits;

// Caps the output a format string can ask for; .NET allows more, but a bad
// format from data must not be able to request megabytes.
constexpr int32_t kMaxPrecision = 999;
// Checked on the text before it becomes a number, so a long run of digits cannot overflow the
// int32_t.
constexpr size_t kMaxPrecisionDigits = 3;
constexpr int32_t kDefaultFixedDecimals = 2;
constexpr int32_t kDefaultExponentDecimals = 6;
constexpr size_t kStandardExponentDigits = 3;
constexpr int32_t kPercentShift = 2;
constexpr int32_t kPerMilleShift = 3;
constexpr int32_t kScalingCommaShift = 3;
constexpr size_t kGroupSize = 3;
constexpr size_t kMaxSections = 3;
constexpr std::string_view kPerMille = "\xE2\x80\xB0"; // U+2030

enum class Kind { Integer, Double, Float };

// The number being formatted, in every shape a format may need.
struct Input {
    Kind kind = Kind::Integer;
    // A float is widened without loss; kind remembers that it has to be printed as a float.
    double floating = 0; // Double and Float
    uint64_t magnitude = 0;
    // Set for integers only; a floating value brings its sign along in its DecimalDigits.
    bool negative = false;
    // Read only by the 'X' format.
    uint64_t bits = 0;

    bool IsFloating() const { return kind != Kind::Integer; }
    // Formats that round start from these digits, not from ShortestText, so a value is not rounded
    // twice.
    DecimalDigits Exact() const {
        return IsFloating() ? DecimalDigits::Exact(floating) : DecimalDigits::FromInteger(magnitude, negative);
    }
};

[[noreturn]] void ThrowFormat(std::string_view format, const std::string& why) {
    throw FormatException("Format string '" + std::string(format) + "' is invalid: " + why);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Standard {
    char letter;
    std::optional<int32_t> precision;
};

// A letter followed only by digits is a standard format; anything else is custom.
std::optional<Standard> ParseStandard(std::string_view format) {
    // "F2" gives letter F and precision 2, and "F" gives F without a precision. "0.00" and "Fx"
    // give nullopt and are treated as custom. The letter itself is not checked here, so an unknown
    // one ends as an error in FormatStandard.
    if (format.empty() || !IsAsciiLetter(format[0])) return std::nullopt;
    for (size_t i = 1; i < format.size(); ++i) {
        if (!IsDigit(format[i])) return std::nullopt;
    }
    Standard s{format[0], std::nullopt};
    if (format.size() > 1) {
        // Leading zeros are dropped but one digit stays: "F0002" means 2, "F000" means 0, and
        // "F1000" is rejected.
        std::string_view digits = format.substr(1);
        while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
        if (digits.size() > kMaxPrecisionDigits) ThrowFormat(format, "precision above 999");
        int32_t p = 0;
        for (char c : digits) p = p * 10 + (c - '0');
        if (p > kMaxPrecision) ThrowFormat(format, "precision above 999");
        s.precision = p;
    }
    return s;
}

// Expects bare digits, as a sign would be counted as one. In "1234567" six digits are left after
// the 1 and three after the 4, giving "1,234,567".
void AppendGrouped(std::string& out, std::string_view digits) {
    for (size_t i = 0; i < digits.size(); ++i) {
        out.push_back(digits[i]);
        const size_t left = digits.size() - 1 - i;
        if (left > 0 && left % kGroupSize == 0) out.push_back(',');
    }
}

// Integer digits of a rounded number; empty when below one.
std::string IntegerDigits(const DecimalDigits& d) {
    if (d.exponent <= 0) return {};
    std::string out;
    out.reserve(static_cast<size_t>(d.exponent));
    for (int64_t i = 0; i < d.exponent; ++i) out.push_back(d.DigitAt(i));
    return out;
}

// Fraction digits start at index exponent. For 0.05 the exponent is -1, so the first index asked
// for is -1 and the second is 0, the 5. This depends on DigitAt giving '0' outside the stored
// digits.
std::string FractionDigits(const DecimalDigits& d, int32_t count) {
    std::string out;
    out.reserve(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j) out.push_back(d.DigitAt(static_cast<int64_t>(d.exponent) + j));
    return out;
}

// Takes its own copy of the digits, since rounding changes them. Rounding comes before the integer
// digits are read because it can carry: 9.996 with two decimals becomes 10.00.
std::string FormatFixed(DecimalDigits d, int32_t decimals, bool grouped) {
    d.RoundToFraction(decimals);
    std::string out;
    if (d.negative) out.push_back('-');
    std::string integer = IntegerDigits(d);
    if (integer.empty()) integer = "0";
    if (grouped) {
        AppendGrouped(out, integer);
    } else {
        out.append(integer);
    }
    if (decimals > 0) {
        out.push_back('.');
        out.append(FractionDigits(d, decimals));
    }
    return out;
}

std::string FormatExponential(DecimalDigits d, int32_t decimals, char exponentChar) {
    // One digit stands before the point, hence decimals + 1. For 12345 and two decimals the digits
    // are 123 and the exponent is 5, written as 4: "1.23E+004".
    d.RoundToSignificant(decimals + 1);
    std::string out;
    if (d.negative) out.push_back('-');
    out.push_back(d.DigitAt(0));
    if (decimals > 0) {
        out.push_back('.');
        for (int32_t j = 1; j <= decimals; ++j) out.push_back(d.DigitAt(j));
    }
    // Zero has no first significant digit, so its exponent is fixed at 0 instead of being derived.
    const int64_t exp = d.IsZero() ? 0 : static_cast<int64_t>(d.exponent) - 1;
    out.push_back(exponentChar);
    out.push_back(exp < 0 ? '-' : '+');
    std::string digits = std::to_string(exp < 0 ? -exp : exp);
    if (digits.size() < kStandardExponentDigits) digits.insert(0, kStandardExponentDigits - digits.size(), '0');
    out.append(digits);
    return out;
}

std::string ShortestText(const Input& in) {
    // Narrowing back gives the float's own shortest text: 0.1f prints "0.1", not the longer digits
    // of the widened double.
    if (in.kind == Kind::Float) return ToString(static_cast<float>(in.floating));
    if (in.kind == Kind::Double) return ToString(in.floating);
    return (in.negative ? "-" : "") + UInt64ToString(in.magnitude);
}

std::string FormatStandard(const Input& in, const Standard& s, std::string_view format) {
    // Clearing bit 0x20 makes an ASCII letter upper case; ParseStandard has made sure it is a
    // letter.
    const char upper = static_cast<char>(s.letter & ~0x20);
    switch (upper) {
    case 'D': {
        if (in.IsFloating()) ThrowFormat(format, "'D' needs an integral value");
        std::string digits = UInt64ToString(in.magnitude);
        const size_t width = static_cast<size_t>(s.precision.value_or(0));
        // The precision counts digits without the sign: -5 with "D3" is "-005".
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        return (in.negative ? "-" : "") + digits;
    }
    case 'X': {
        if (in.IsFloating()) ThrowFormat(format, "'X' needs an integral value");
        const char* alphabet = s.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        std::string digits;
        // Prints the raw bits, so a negative number gets no minus sign. The loop body runs at
        // least once, which makes zero print "0".
        uint64_t v = in.bits;
        do {
            digits.insert(digits.begin(), alphabet[v & 0xF]);
            v >>= 4;
        } while (v != 0);
        const size_t width = static_cast<size_t>(s.precision.value_or(0));
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        return digits;
    }
    case 'F':
    case 'N':
    case 'P':
    case 'E':
    case 'G':
    case 'R':
        break;
    case 'C':
        ThrowFormat(format, "currency formats are not supported");
    default:
        ThrowFormat(format, "unknown standard format");
    }

    // Comes after the letter check, so a NaN with an unknown or integer-only format still throws.
    // NaN and infinities have no digits to round.
    if (in.IsFloating() && !std::isfinite(in.floating)) return ShortestText(in);
    switch (upper) {
    case 'F':
        return FormatFixed(in.Exact(), s.precision.value_or(kDefaultFixedDecimals), false);
    case 'N':
        return FormatFixed(in.Exact(), s.precision.value_or(kDefaultFixedDecimals), true);
    case 'P': {
        DecimalDigits d = in.Exact();
        // Adding 2 to the exponent multiplies by 100 exactly: 0.1234 becomes "12.34 %". Zero is
        // left alone, since a raised exponent could make IntegerDigits write extra zeros.
        if (!d.IsZero()) d.exponent += kPercentShift;
        return FormatFixed(d, s.precision.value_or(kDefaultFixedDecimals), true) + " %";
    }
    case 'E':
        return FormatExponential(in.Exact(), s.precision.value_or(kDefaultExponentDecimals), s.letter);
    default: { // G and R
        const char exponentChar = s.letter == 'g' ? 'e' : 'E';
        // 'R' ignores its precision, and "G0" means the same as "G".
        if (upper == 'R' || s.precision.value_or(0) == 0) {
            std::string text = ShortestText(in);
            if (exponentChar == 'e') {
                // Only finite values get here, so an 'E' in the text can only be the exponent
                // mark.
                for (char& c : text) {
                    if (c == 'E') c = 'e';
                }
            }
            return text;
        }
        DecimalDigits d = in.Exact();
        d.RoundToSignificant(*s.precision);
        return Detail::FormatGeneral(d, *s.precision, exponentChar);
    }
    }
}

// ---- custom formats ----

enum class TokenType { IntegerDigit, FractionDigit, Point, Literal };

// Literal text is a view into the format string or a constant, so tokens must not outlive the
// format.
struct Token {
    TokenType type;
    char placeholder = 0; // '0' or '#'
    std::string_view text; // Literal
};

// One parsed section: its tokens in written order, plus the counts needed to round and pad before
// anything is written.
struct Section {
    std::vector<Token> tokens;
    int32_t integerPlaceholders = 0;
    // In "#,##0" the zero is placeholder 3 of 4, so at least 4 - 3 = 1 digit is shown; in "0##" it
    // is placeholder 0, so at least 3 are.
    int32_t firstIntegerZero = -1; // index among integer placeholders
    int32_t fractionPlaceholders = 0;
    // In "0.0#0#" this is 3: the '#' before the last '0' is then shown even when its digit is
    // zero.
    int32_t fractionZeros = 0; // placeholders up to and including the last fraction '0'
    bool grouping = false;
    int32_t shift = 0; // decimal exponent added before rounding (%, per-mille, scaling commas)
};

// Splits at unquoted, unescaped ';'. A fourth section and beyond is ignored.
std::vector<std::string_view> SplitSections(std::string_view format) {
    // Skips escapes and quotes by the same rules as ParseSection; the two must stay in step, or a
    // quoted ';' would cut a literal in half. An unclosed quote runs to the end of the format.
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            const size_t close = format.find(c, i + 1);
            i = close == std::string_view::npos ? format.size() : close;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
            if (sections.size() == kMaxSections) return sections;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

Section ParseSection(std::string_view text, std::string_view format) {
    Section s;
    bool inFraction = false;
    // A run of ',' followed by more integer placeholders groups digits; a run
    // right before the point (or the end) divides by 1000 per comma instead.
    int32_t commaRun = 0;
    // Each comma in the run takes 3 off the exponent, so "0,," shows 1234567 as 1.
    const auto closeCommaRun = [&] {
        s.shift -= kScalingCommaShift * commaRun;
        commaRun = 0;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '0':
        case '#':
            if (inFraction) {
                ++s.fractionPlaceholders;
                if (c == '0') s.fractionZeros = s.fractionPlaceholders;
                s.tokens.push_back({TokenType::FractionDigit, c, {}});
            } else {
                // A placeholder after the commas proves that they were group separators, so they
                // no longer scale.
                if (commaRun > 0) {
                    s.grouping = true;
                    commaRun = 0;
                }
                if (c == '0' && s.firstIntegerZero < 0) s.firstIntegerZero = s.integerPlaceholders;
                ++s.integerPlaceholders;
                s.tokens.push_back({TokenType::IntegerDigit, c, {}});
            }
            break;
        case '.':
            if (!inFraction) {
                closeCommaRun();
                inFraction = true;
                s.tokens.push_back({TokenType::Point, 0, {}});
            }
            break; // later points are ignored, as in .NET
        case ',':
            // Commas before the first integer placeholder or after the point have no effect and
            // are not printed.
            if (!inFraction && s.integerPlaceholders > 0) ++commaRun;
            break;
        case '%':
            s.shift += kPercentShift;
            s.tokens.push_back({TokenType::Literal, 0, text.substr(i, 1)});
            break;
        case '\\':
            // The escaped character is consumed here, so it cannot act as a placeholder; a lone
            // backslash at the end prints nothing.
            if (i + 1 < text.size()) s.tokens.push_back({TokenType::Literal, 0, text.substr(++i, 1)});
            break;
        case '\'':
        case '"': {
            const size_t close = text.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? text.size() : close;
            s.tokens.push_back({TokenType::Literal, 0, text.substr(i + 1, end - i - 1)});
            i = end;
            break;
        }
        case 'E':
        case 'e': {
            // "E0", "E+0" and "E-0" would ask for scientific notation and are refused; any other
            // 'E' is plain text.
            size_t j = i + 1;
            if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
            if (j < text.size() && text[j] == '0') ThrowFormat(format, "exponent placeholders are not supported");
            s.tokens.push_back({TokenType::Literal, 0, text.substr(i, 1)});
            break;
        }
        default:
            // The sign takes three bytes, so it is matched as a whole and the rest skipped. Other
            // multi-byte characters pass through as one literal per byte and come out intact,
            // because the bytes stay in order.
            if (text.substr(i, kPerMille.size()) == kPerMille) {
                s.shift += kPerMilleShift;
                s.tokens.push_back({TokenType::Literal, 0, kPerMille});
                i += kPerMille.size() - 1;
            } else {
                s.tokens.push_back({TokenType::Literal, 0, text.substr(i, 1)});
            }
            break;
        }
    }
    // Handles commas at the end of a section without a point. After a point the run is already 0
    // and this changes nothing.
    closeCommaRun();
    return s;
}

std::string RenderSection(const Section& s, const DecimalDigits& rounded, bool minus) {
    std::string integer = IntegerDigits(rounded);
    const int32_t minInteger = s.firstIntegerZero < 0 ? 0 : s.integerPlaceholders - s.firstIntegerZero;
    if (static_cast<int32_t>(integer.size()) < minInteger) {
        integer.insert(0, static_cast<size_t>(minInteger) - integer.size(), '0');
    }
    const std::string fraction = FractionDigits(rounded, s.fractionPlaceholders);
    int32_t fractionShown = s.fractionZeros;
    // Looks from the right for the last non-zero digit behind an optional '#'. With "0.0##", 1.25
    // has the fraction "250" and shows two digits, while 1.5 has "500" and shows just the required
    // one.
    for (int32_t j = s.fractionPlaceholders; j > fractionShown; --j) {
        if (fraction[static_cast<size_t>(j - 1)] != '0') {
            fractionShown = j;
            break;
        }
    }

    std::string out;
    if (minus) out.push_back('-');
    const int32_t length = static_cast<int32_t>(integer.size());
    // Groups are counted by digits left in the number, not by placeholders, so they stay right
    // when the number is longer than the pattern.
    const auto emitDigit = [&](int32_t index) {
        out.push_back(integer[static_cast<size_t>(index)]);
        const int32_t left = length - 1 - index;
        if (s.grouping && left > 0 && left % static_cast<int32_t>(kGroupSize) == 0) out.push_back(',');
    };
    // Integer digits beyond the placeholders all come out at the first one.
    const int32_t offset = length - s.integerPlaceholders;
    bool integerWritten = false;
    const auto emitLeading = [&] {
        if (integerWritten) return;
        integerWritten = true;
        for (int32_t i = 0; i < offset; ++i) emitDigit(i);
    };
    int32_t integerIndex = 0;
    int32_t fractionIndex = 0;
    for (const Token& t : s.tokens) {
        switch (t.type) {
        case TokenType::IntegerDigit: {
            emitLeading();
            const int32_t index = offset + integerIndex++;
            if (index >= 0) emitDigit(index);
            break;
        }
        case TokenType::Point:
            // Needed for patterns without integer placeholders: 12.5 with ".00" still prints
            // "12.50". Without a placeholder or a point, no integer digits are written.
            emitLeading();
            // The point disappears with its digits: 3 with "0.##" is "3".
            if (fractionShown > 0) out.push_back('.');
            break;
        case TokenType::FractionDigit:
            if (fractionIndex < fractionShown) out.push_back(fraction[static_cast<size_t>(fractionIndex)]);
            ++fractionIndex;
            break;
        case TokenType::Literal:
            out.append(t.text);
            break;
        }
    }
    return out;
}

std::string FormatCustom(const Input& in, std::string_view format) {
    if (in.IsFloating() && !std::isfinite(in.floating)) return ShortestText(in);
    const DecimalDigits exact = in.Exact();
    const std::vector<std::string_view> sections = SplitSections(format);
    // An absent or empty section falls back to the first one.
    const auto sectionFor = [&](size_t wanted) {
        return wanted < sections.size() && !sections[wanted].empty() ? wanted : 0;
    };
    // Zero wants section 2, a negative number section 1 and a positive one section 0.
    size_t index = sectionFor(exact.IsZero() ? 2 : exact.negative ? 1 : 0);
    Section section;
    DecimalDigits rounded;
    for (;;) {
        section = ParseSection(sections[index], format);
        // Each pass starts again from the exact digits, because the new section has its own
        // scaling and decimals. -0.001 with "0.00;(0.00);zero" rounds to zero in section 1 and is
        // then written as "zero". The second pass is already in the zero section, so the loop ends
        // there.
        rounded = exact;
        if (!rounded.IsZero()) rounded.exponent += section.shift;
        rounded.RoundToFraction(section.fractionPlaceholders);
        // A value that rounds to zero is written by the zero section.
        const size_t zeroIndex = sectionFor(2);
        if (rounded.IsZero() && index != zeroIndex) {
            index = zeroIndex;
            continue;
        }
        break;
    }
    // Other sections carry their own sign literals; a zero result shows no sign.
    const bool minus = exact.negative && index == 0 && !rounded.IsZero();
    return RenderSection(section, rounded, minus);
}

std::string FormatInput(const Input& in, std::string_view format) {
    if (format.empty()) return ShortestText(in);
    if (const std::optional<Standard> standard = ParseStandard(format)) return FormatStandard(in, *standard, format);
    return FormatCustom(in, format);
}

} // namespace

std::string FormatNumber(double value, std::string_view format) {
    Input in;
    in.kind = Kind::Double;
    in.floating = value;
    return FormatInput(in, format);
}

std::string FormatNumber(float value, std::string_view format) {
    Input in;
    in.kind = Kind::Float;
    in.floating = value;
    return FormatInput(in, format);
}

namespace Detail {

std::string FormatInteger(uint64_t magnitude, bool negative, uint64_t bits, std::string_view format) {
    Input in;
    in.kind = Kind::Integer;
    in.magnitude = magnitude;
    // Keeps a zero from ever being printed as "-0".
    in.negative = negative && magnitude != 0;
    in.bits = bits;
    return FormatInput(in, format);
}

} // namespace Detail

} // namespace System
