// Emoji as scripts see it: Emoji.EmojiManager (SetEmojiData with a list of
// {key, x, y, size} tables, AddOneEmojiData, AppendEmojiData, the table
// s_EmojisDic read and replaced as key -> {x, y, size}) and
// Emoji.EmojiOutputText (text, EmojiText, preferredWidth, preferredHeight,
// material: the graphic's own).

#include "luabind/BindingSupport.h"
#include "luabind/ModuleBindings.h"

#include "ui/emoji/EmojiManager.h"
#include "ui/emoji/EmojiOutputText.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/ui/Graphic.h"

#include <optional>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using Emoji::EmojiData;
using Emoji::EmojiManager;

// A field's string form: strings and numbers as Lua writes them, nothing
// for nil, the type's name for anything else (which no number parse takes).
std::optional<std::string> FieldText(lua_State* L, int table, const char* name) {
    // Exactly one value is pushed, nil for a missing field, and the pop below removes it, so
    // several calls in a row meet the same stack.
    lua_getfield(L, table, name);
    std::optional<std::string> text;
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t length = 0;
        // For a number this turns the stack slot itself into a string. The slot is the copy pushed
        // by lua_getfield, so the script's table keeps its number.
        const char* chars = lua_tolstring(L, -1, &length);
        text.emplace(chars, length);
    } else if (type != LUA_TNIL) {
        text.emplace(lua_typename(L, type));
    }
    lua_pop(L, 1);
    return text;
}

int SetEmojiData(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    luaL_checktype(L, 1, LUA_TTABLE);
    std::vector<EmojiManager::Record> records;
    const int count = static_cast<int>(lua_objlen(L, 1));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, 1, i);
        // An entry that is not a table still adds a record, left as constructed, so positions
        // match the list: {t1, 5, t3} gives three records.
        EmojiManager::Record record;
        if (lua_istable(L, -1)) {
            // Each FieldText call restores the stack, so this absolute index names the same entry
            // for all four fields.
            const int at = lua_gettop(L);
            record = {FieldText(L, at, "key"), FieldText(L, at, "x"), FieldText(L, at, "y"), FieldText(L, at, "size")};
        }
        lua_pop(L, 1);
        records.push_back(std::move(record));
    }
    EmojiManager::SetEmojiData(records);
    return 0;
}

int GetTable(lua_State* L) {
    // Each read builds a new table. A script that edits the result changes only that copy until it
    // assigns the table back.
    lua_createtable(L, 0, static_cast<int>(EmojiManager::s_EmojisDic.size()));
    for (const auto& [key, data] : EmojiManager::s_EmojisDic) {
        lua_createtable(L, 0, 3);
        lua_pushnumber(L, data.x);
        lua_setfield(L, -2, "x");
        lua_pushnumber(L, data.y);
        lua_setfield(L, -2, "y");
        lua_pushnumber(L, data.size);
        lua_setfield(L, -2, "size");
        // The finished entry is on top and the outer table just below it, hence -2; the call pops
        // the entry.
        lua_setfield(L, -2, key.c_str());
    }
    return 1;
}

int SetTable(lua_State* L) {
    luaL_checktype(L, 2, LUA_TTABLE);
    // Filled aside and moved in at the end, so old entries that the script's table lacks are gone
    // afterwards.
    EmojiManager::Table table;
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        // The key's type is tested before lua_tostring sees it, since converting a number key in
        // place would confuse lua_next. Other keys and values that are not tables are skipped
        // without an error.
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            const int at = lua_gettop(L);
            EmojiData data;
            lua_getfield(L, at, "x");
            // lua_tonumber accepts numeric strings and gives 0 for anything else, so {x = "0.25"}
            // is stored as x 0.25, y 0, size 0.
            data.x = static_cast<float>(lua_tonumber(L, -1));
            lua_getfield(L, at, "y");
            data.y = static_cast<float>(lua_tonumber(L, -1));
            lua_getfield(L, at, "size");
            data.size = static_cast<float>(lua_tonumber(L, -1));
            // Brings the entry back to the top, which puts its key at -2 again.
            lua_pop(L, 3);
            table[lua_tostring(L, -2)] = data;
        }
        lua_pop(L, 1);
    }
    EmojiManager::s_EmojisDic = std::move(table);
    return 0;
}


} // namespace

void BindEmoji(LuaInterface::LuaState& state) {
    using Emoji::EmojiOutputText;
    state.BeginModule("Emoji");

    state.BeginStaticLibs("EmojiManager");
    Custom<"SetEmojiData", &SetEmojiData>(state);
    Function<"AddOneEmojiData", &EmojiManager::AddOneEmojiData>(state);
    Function<"AppendEmojiData", &EmojiManager::AppendEmojiData>(state);
    state.RegVar("s_EmojisDic", LuaInterface::LuaMember<&GetTable>, LuaInterface::LuaMember<&SetTable>);
    state.EndStaticLibs();

    state.BeginClass<EmojiOutputText, KilnEngine::MonoBehaviour>("EmojiOutputText");
    // Lua is told the base is MonoBehaviour, so accessors that belong to Text and Graphic are not
    // inherited from it and are bound here by name.
    Property<"text", &KilnEngine::UI::Text::text, &KilnEngine::UI::Text::set_text>(state);
    Property<"EmojiText", &EmojiOutputText::EmojiText>(state);
    Property<"preferredWidth", &EmojiOutputText::preferredWidth>(state);
    Property<"preferredHeight", &EmojiOutputText::preferredHeight>(state);
    Property<"material", &KilnEngine::UI::Graphic::material, &KilnEngine::UI::Graphic::set_material>(state);
    state.EndClass();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
