#pragma once
// A file of "key=value" lines. Blanks and tabs around keys and values are
// ignored, lines starting with "#" are comments, text after a second "=" on
// a line is dropped and a repeated key keeps its last value. Saving writes
// every entry in the order the keys were first added.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class PropertyFile {
public:
    PropertyFile() = default;

    // A new property file filled from the file; failures as ParseFile.
    static PropertyFile Load(const std::string& fileName);

    // Empties the table, then reads the file. A missing file throws
    // System::FileNotFoundException, a read failure System::IOException.
    void ParseFile(const std::string& fileName);

    std::string GetString(const std::string& key, std::string_view defaultValue) const;
    // An absent key, an empty value or text that does not parse gives the default.
    int32_t GetInt(const std::string& key, int32_t defaultValue) const;
    int64_t GetLong(const std::string& key, int64_t defaultValue) const;
    float GetFloat(const std::string& key, float defaultValue) const;
    double GetDouble(const std::string& key, double defaultValue) const;

    // An empty value removes the key. A key that is empty or holds "=", and
    // a key or value with a line break, could not be read back and are
    // refused with System::ArgumentException.
    void Set(const std::string& key, std::string_view value);
    // The number's invariant text form ("1.5", "1E+20").
    void Set(const std::string& key, int32_t value);
    void Set(const std::string& key, int64_t value);
    void Set(const std::string& key, float value);
    void Set(const std::string& key, double value);

    // Replaces the file (through a temp file) with one "key=value" line per
    // entry; a failed write throws System::IOException.
    void Save(const std::string& fileName) const;

    bool HasKey(const std::string& key) const { return m_Index.contains(key); }
    size_t Count() const { return m_Entries.size(); }

private:
    using Entry = std::pair<std::string, std::string>;

    void ParseLine(std::string_view line);
    void Put(const std::string& key, std::string value);
    void Remove(const std::string& key);
    const std::string* Find(const std::string& key) const;

    std::list<Entry> m_Entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> m_Index;
};
