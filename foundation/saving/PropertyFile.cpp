/*
 * Parses, edits and writes "key=value" text held as a list of entries in first-added order, with a
 * hash index from each key to its list position, so lookups avoid a scan and saving keeps the
 * order. Loading and Set change entries through Put and Remove, which keep list and index in step:
 * one entry and one index item per key. Getters look up through Find and fall back to the caller's
 * default, while file failures and refused Set arguments throw.
 */
#include "foundation/saving/PropertyFile.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Number.h"
#include "kiln/engine/FileAtomic.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

constexpr char kCommentMark = '#';
constexpr char kAssign = '=';

// The result is a view into the caller's characters, so it must not outlive them; text of blanks
// only gives an empty view.
std::string_view TrimBlanksAndTabs(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The parser must return something optional-like: testable, and dereferenced only when it holds a
// number.
template <class T, class Parser>
T ParseOr(const std::string* value, T defaultValue, Parser parse) {
    if (value == nullptr || value->empty()) return defaultValue;
    auto parsed = parse(*value);
    return parsed ? *parsed : defaultValue;
}

} // namespace

PropertyFile PropertyFile::Load(const std::string& fileName) {
    PropertyFile file;
    file.ParseFile(fileName);
    return file;
}

void PropertyFile::ParseFile(const std::string& fileName) {
    m_Entries.clear();
    m_Index.clear();
    std::ifstream in(fileName, std::ios::binary);
    if (!in.is_open()) {
        // Copied at once, because building the message could change errno.
        const int err = errno;
        if (err == ENOENT) throw System::FileNotFoundException("PropertyFile.ParseFile: file not found: " + fileName);
        throw System::IOException("PropertyFile.ParseFile: cannot open " + fileName + ": " + std::strerror(err));
    }
    std::string line;
    while (std::getline(in, line)) {
        // Lines may end in CRLF or a lone CR (files edited on other systems).
        size_t start = 0;
        // getline has removed the "\n", so "a=1\r" gives "a=1" and then an empty piece, which
        // ParseLine skips. The test is <= because start may equal the size, where substr is still
        // valid; the next step moves past it and ends the loop.
        while (start <= line.size()) {
            size_t cr = line.find('\r', start);
            if (cr == std::string::npos) cr = line.size();
            ParseLine(std::string_view(line).substr(start, cr - start));
            start = cr + 1;
        }
    }
    // The loop stops on end of file and on a read error alike; only bad() tells them apart.
    // Entries parsed before the error stay in the table.
    if (in.bad()) throw System::IOException("PropertyFile.ParseFile: read failed: " + fileName);
}

void PropertyFile::ParseLine(std::string_view line) {
    line = TrimBlanksAndTabs(line);
    if (line.empty() || line.front() == kCommentMark) return;
    const size_t first = line.find(kAssign);
    if (first == std::string_view::npos) return;
    // For "a = b = c" the first "=" is at 2 and the second at 6, so the value is the 3 characters
    // between them, trimmed to "b".
    const size_t second = line.find(kAssign, first + 1);
    const std::string_view key = TrimBlanksAndTabs(line.substr(0, first));
    const std::string_view value =
        TrimBlanksAndTabs(line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                  : second - first - 1));
    Put(std::string(key), std::string(value));
}

// The pointer leads into the list entry, so it holds until that entry is removed or the table is
// cleared; a later Put on the key changes the text it points to.
const std::string* PropertyFile::Find(const std::string& key) const {
    auto it = m_Index.find(key);
    return it == m_Index.end() ? nullptr : &it->second->second;
}

void PropertyFile::Put(const std::string& key, std::string value) {
    auto it = m_Index.find(key);
    if (it != m_Index.end()) {
        // Overwriting in place keeps the entry's original position in the saved file.
        it->second->second = std::move(value);
        return;
    }
    m_Entries.emplace_back(key, std::move(value));
    // List iterators stay valid while other entries come and go, which is what lets the index
    // store them.
    m_Index.emplace(key, std::prev(m_Entries.end()));
}

void PropertyFile::Remove(const std::string& key) {
    auto it = m_Index.find(key);
    if (it == m_Index.end()) return;
    // The list entry goes first, since its position is read from the index item that the next line
    // destroys.
    m_Entries.erase(it->second);
    m_Index.erase(it);
}

std::string PropertyFile::GetString(const std::string& key, std::string_view defaultValue) const {
    const std::string* value = Find(key);
    return value ? *value : std::string(defaultValue);
}

int32_t PropertyFile::GetInt(const std::string& key, int32_t defaultValue) const {
    return ParseOr(Find(key), defaultValue, [](std::string_view t) { return System::TryParseInt32(t); });
}

int64_t PropertyFile::GetLong(const std::string& key, int64_t defaultValue) const {
    return ParseOr(Find(key), defaultValue, [](std::string_view t) { return System::TryParseInt64(t); });
}

float PropertyFile::GetFloat(const std::string& key, float defaultValue) const {
    return ParseOr(Find(key), defaultValue, [](std::string_view t) { return System::TryParseFloat(t); });
}

double PropertyFile::GetDouble(const std::string& key, double defaultValue) const {
    return ParseOr(Find(key), defaultValue, [](std::string_view t) { return System::TryParseDouble(t); });
}

void PropertyFile::Set(const std::string& key, std::string_view value) {
    if (key.empty() || key.find(kAssign) != std::string::npos || HasLineBreak(key)) {
        throw System::ArgumentException("PropertyFile.Set: key '" + key + "' cannot be written as a property line");
    }
    if (HasLineBreak(value)) {
        throw System::ArgumentException("PropertyFile.Set: value of '" + key + "' holds a line break");
    }
    if (value.empty()) {
        Remove(key);
        return;
    }
    Put(key, std::string(value));
}

void PropertyFile::Set(const std::string& key, int32_t value) { Set(key, System::ToString(value)); }
void PropertyFile::Set(const std::string& key, int64_t value) { Set(key, System::ToString(value)); }
void PropertyFile::Set(const std::string& key, float value) { Set(key, System::ToString(value)); }
void PropertyFile::Set(const std::string& key, double value) { Set(key, System::ToString(value)); }

void PropertyFile::Save(const std::string& fileName) const {
    std::string text;
    for (const auto& [key, value] : m_Entries) {
        text.append(key).append(1, kAssign).append(value).append(1, '\n');
    }
    auto result = KilnEngine::FileAtomic::WriteAllText(fileName, text);
    if (!result) throw System::IOException("PropertyFile.Save: " + result.error);
}
