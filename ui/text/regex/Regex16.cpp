// Compiles patterns with PCRE2, caches them and runs them over UTF-16 text. Get answers from the
// cache or compiles, and Find copies the offsets of one match into the caller's Match; ForEach in
// the header repeats Find and relies on NextCharacter to get past empty matches. The cache, each
// regex's match data and its warning flag are shared without locks. The width has to be defined
// before pcre2.h is included, as it selects the 16-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 16
#include "ui/text/regex/Regex16.h"

#include "kiln/base/Format.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/Debug.h"

#include <pcre2.h>

#include <map>
#include <utility>

namespace UC::TextRegex {

namespace {

using Key = std::pair<std::string, uint32_t>;

// Looked up by a view, so finding a compiled pattern allocates nothing.
struct KeyLess {
    using is_transparent = void;
    // Templated so that a stored string key and a string_view key compare with each other. Text
    // decides first, then the options, so one pattern under two option sets makes two entries.
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const std::string_view ta(a.first), tb(b.first);
        return ta < tb || (ta == tb && a.second < b.second);
    }
};

// Failures are kept apart from compiled patterns, so a bad pattern is neither compiled nor logged
// a second time.
struct Cache {
    std::map<Key, std::shared_ptr<Regex16>, KeyLess> compiled;
    std::map<Key, bool, KeyLess> failed;
};

Cache& Compiled() {
    static Cache s_Cache;
    return s_Cache;
}

pcre2_code* CodeOf(void* code) { return static_cast<pcre2_code*>(code); }

} // namespace

Regex16::Regex16(std::string pattern, void* code) : m_Pattern(std::move(pattern)), m_Code(code) {
    // Sized from the pattern, so there is a pair of offsets for the whole match and for each of
    // its groups.
    m_MatchData = pcre2_match_data_create_from_pattern(CodeOf(m_Code), nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, kMatchLimit);
    pcre2_set_depth_limit(context, kDepthLimit);
    m_Context = context;
}

// The regex owns all three PCRE2 objects; a copy would free them twice, which is why copying is
// deleted.
Regex16::~Regex16() {
    pcre2_match_context_free(static_cast<pcre2_match_context*>(m_Context));
    pcre2_match_data_free(static_cast<pcre2_match_data*>(m_MatchData));
    pcre2_code_free(CodeOf(m_Code));
}

std::shared_ptr<Regex16> Regex16::Get(std::string_view pattern, uint32_t options) {
    Cache& cache = Compiled();
    const std::pair<std::string_view, uint32_t> view(pattern, options);
    if (auto found = cache.compiled.find(view); found != cache.compiled.end()) return found->second;
    if (cache.failed.find(view) != cache.failed.end()) return nullptr;
    // The owning key is built only after both lookups have missed.
    Key key(std::string(pattern), options);

    const std::u16string wide = System::Text::Utf8ToUtf16(pattern);
    uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if (options & DotAll) flags |= PCRE2_DOTALL;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_compile_context* compile = pcre2_compile_context_create(nullptr);
    // Only a line feed counts as a newline, so without DotAll a dot still matches a carriage
    // return.
    pcre2_set_newline(compile, PCRE2_NEWLINE_LF);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(wide.data()), wide.size(), flags, &error, &offset,
                                     compile);
    pcre2_compile_context_free(compile);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, 256);
        std::u16string text;
        for (const PCRE2_UCHAR* c = message; *c; ++c) text.push_back(static_cast<char16_t>(*c));
        KilnEngine::Debug::LogError(System::Format("Regex16.Get, pattern \"{0}\" does not compile at {1}: {2}", key.first,
                                                   static_cast<int64_t>(offset), System::Text::Utf16ToUtf8(text)));
        cache.failed.emplace(std::move(key), true);
        return nullptr;
    }
    // Without JIT support the interpreter runs the same pattern.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    // The constructor is private, which rules out make_shared. The pattern is copied from the key
    // here, before the next statement moves the key into the cache.
    std::shared_ptr<Regex16> regex(new Regex16(key.first, code));
    cache.compiled.emplace(std::move(key), regex);
    return regex;
}

// A regex that a caller still holds stays valid, since the cache only shares its ownership.
void Regex16::ResetForTests() { Compiled() = Cache(); }

// Steps over a whole surrogate pair: an empty match before a pair at 3 continues at 5. Starting
// inside a pair would break the searches that skip the UTF check. At the end of the subject the
// result is one past its size, which ends the loop in ForEach.
size_t Regex16::NextCharacter(std::u16string_view subject, size_t at) {
    if (at < subject.size() && (subject[at] & 0xFC00) == 0xD800 && at + 1 < subject.size()) return at + 2;
    return at + 1;
}

bool Regex16::Find(std::u16string_view subject, size_t from, Match& out, bool checkUtf) {
    auto* data = static_cast<pcre2_match_data*>(m_MatchData);
    const int rc = pcre2_match(CodeOf(m_Code), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from,
                               checkUtf ? 0 : PCRE2_NO_UTF_CHECK,
                               data, static_cast<pcre2_match_context*>(m_Context));
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    // The remaining negative codes all land here, a subject with invalid UTF-16 as well as a limit
    // that was hit.
    if (rc < 0) {
        if (!m_WarnedLimit) {
            m_WarnedLimit = true;
            KilnEngine::Debug::LogWarning(
                System::Format("Regex16.Find, pattern \"{0}\" stopped (error {1}); the rest of the text is not matched",
                               m_Pattern, rc));
        }
        return false;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const uint32_t pairs = pcre2_get_ovector_count(data);
    // Groups beyond kMaxGroups are dropped from the result, though the pattern may still use them.
    out.groupCount = std::min<size_t>(pairs, kMaxGroups);
    for (size_t g = 0; g < out.groupCount; ++g) {
        const PCRE2_SIZE begin = ovector[2 * g], end = ovector[2 * g + 1];
        Group& group = out.groups[g];
        // On success rc is one more than the highest group that matched. For (a)|(b) on "a" there
        // are three pairs and rc is 2, so group 2 is reported as unmatched with start and length
        // 0.
        group.matched = begin != PCRE2_UNSET && g < static_cast<size_t>(rc);
        group.start = group.matched ? begin : 0;
        group.length = group.matched ? end - begin : 0;
    }
    return true;
}

} // namespace UC::TextRegex
