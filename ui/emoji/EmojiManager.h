#pragma once
// Emoji.EmojiManager: the emoji table, from emoji key (the code as written
// in a text, "%001") to its atlas cell, filled by the Lua game from a Lua
// list of records, one entry at a time, or from a JSON text asset (an array
// of {"key", "x", "y", "size"}). Numbers must be finite.
//
// SetEmojiData starts a new table and adds the records in order: a record
// missing a field, with a number that does not parse, or with a key already
// added throws (System::FormatException, ArgumentException), keeping the
// records added before it. AppendEmojiData sets the asset's entries; a
// missing asset or malformed JSON (logged with the path, never the
// content) applies nothing, and the callback runs in every case. Main
// thread only.

#include "ui/emoji/EmojiData.h"

#include "kiln/base/Delegate.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Emoji {

class EmojiManager {
public:
    using Table = std::unordered_map<std::string, EmojiData>;
    static constexpr const char* TypeName = "Emoji.EmojiManager";

    // One Lua record, each field in its string form (nullopt when absent).
    struct Record {
        std::optional<std::string> key, x, y, size;
    };

    static Table s_EmojisDic;

    static void SetEmojiData(const std::vector<Record>& records);
    static void AddOneEmojiData(const std::string& key, float x, float y, float size);
    static void AppendEmojiData(const std::string& path, System::Action<> callback);
    // The entries of a JSON array text; throws System::FormatException.
    static std::vector<std::pair<std::string, EmojiData>> ParseJson(std::string_view json);

    static void ResetForTests() { s_EmojisDic.clear(); }
};

} // namespace Emoji
