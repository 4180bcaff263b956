#pragma once
// Regex16: a regular expression over UTF-16 text (PCRE2's 16-bit library),
// so match offsets are UTF-16 indices, the units the text components count
// in. Each pattern is compiled and JIT-compiled once per set of options and
// kept for the process (Get); a pattern that does not compile is logged once
// with its error offset and answers null. Matching reuses the regex's own
// match data and stops at a match limit and a depth limit, since the
// patterns scripts supply run over other players' text: a scan that hits a
// limit ends as if nothing more matched, with one warning per pattern.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace UC::TextRegex {

// Options (PCRE2's): UTF and Unicode properties always; DOTALL on demand.
enum RegexOptions : uint32_t { None = 0, DotAll = 1 };

class Regex16 {
public:
    static constexpr uint32_t kMatchLimit = 1'000'000;
    static constexpr uint32_t kDepthLimit = 10'000;
    static constexpr size_t kMaxGroups = 16;

    struct Group {
        size_t start = 0;
        size_t length = 0;
        bool matched = false;
    };
    struct Match {
        Group groups[kMaxGroups];
        size_t groupCount = 0;
        size_t start() const noexcept { return groups[0].start; }
        size_t length() const noexcept { return groups[0].length; }
    };

    ~Regex16();
    Regex16(const Regex16&) = delete;
    Regex16& operator=(const Regex16&) = delete;

    // The compiled pattern (UTF-8 text), or null when it does not compile.
    static std::shared_ptr<Regex16> Get(std::string_view pattern, uint32_t options);
    // Forgets every compiled pattern (tests).
    static void ResetForTests();

    // The first match starting at or after `from`; false when there is none.
    // The subject's UTF-16 is checked unless the caller checked it already.
    bool Find(std::u16string_view subject, size_t from, Match& out, bool checkUtf = true);
    bool IsMatch(std::u16string_view subject) {
        Match ignored;
        return Find(subject, 0, ignored);
    }
    // Every match in order, as a .NET scan does: after an empty match the
    // next try starts one character later. fn(const Match&) returns false to stop.
    template <class Fn>
    void ForEach(std::u16string_view subject, Fn&& fn) {
        Match match;
        size_t from = 0;
        bool first = true;
        while (from <= subject.size() && Find(subject, from, match, first)) {
            first = false;
            if (!fn(static_cast<const Match&>(match))) return;
            const size_t end = match.start() + match.length();
            from = match.length() == 0 ? NextCharacter(subject, end) : end;
        }
    }

    const std::string& pattern() const noexcept { return m_Pattern; }

private:
    Regex16(std::string pattern, void* code);
    static size_t NextCharacter(std::u16string_view subject, size_t at);

    std::string m_Pattern;
    void* m_Code;
    void* m_MatchData;
    void* m_Context;
    bool m_WarnedLimit = false;
};

} // namespace UC::TextRegex
