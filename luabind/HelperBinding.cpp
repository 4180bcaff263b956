// Helper.Util: the operations of the static toolbox marked for scripts
// (time, clock and size texts, digests, JSON, files and paths, URL queries,
// versions, component get-or-add, child paths, the camera's frustum), with
// the enumeration Helper.Util.Formatting that TrySaveJsonToFile takes, and
// Helper.QRCodeTextureGenerator.Generate. GetOssBuncketPlatformName and
// TryFromJsonByFile stay out.
//
// JSON from scripts: TryFromJson reads the records scripts know by name
// (RemoteConfig, RemoteVersion, RuntimeChannelInfo, Conf.DevelopServer,
// Conf.DevelopServersConf); TrySaveJsonToFile writes such a record or a plain
// Lua table (a list when its keys are 1..n, else an object with its keys in
// sorted order, so a file does not change between runs).

#include "luabind/BindingSupport.h"
#include "luabind/LuaTypeArgs.h"
#include "luabind/ModuleBindings.h"

#include "foundation/config/DevelopServer.h"
#include "foundation/config/DevelopServersConf.h"
#include "foundation/config/RemoteConfig.h"
#include "foundation/config/RemoteVersion.h"
#include "foundation/config/RuntimeChannelInfo.h"
#include "foundation/helper/QRCodeTextureGenerator.h"
#include "foundation/helper/Util.h"

#include "luart/LuaOutParam.h"
#include "luart/LuaParams.h"

#include "kiln/base/Json.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace LuaFramework::Bindings {

namespace {

using Helper::Util;
using LuaInterface::LuaCheck;
using LuaInterface::LuaOptional;
using LuaInterface::LuaOut;
using LuaInterface::LuaPush;
using LuaInterface::LuaReturn;
using System::Json::ordered_json;

// Lua tables nest at most this deep in a saved file (a cycle would never end).
constexpr int kMaxJsonDepth = 64;

// --- JSON records by name ---

struct JsonRecord {
    // Name that CheckJsonRecord compares, plus the parser handed to Util::TryFromJson. The parser
    // puts a std::shared_ptr<T> in the std::any, and Push has to be given a std::any holding
    // exactly that type.
    Util::JsonType Type;
    void (*Push)(lua_State* L, const std::any& value);
    // The record at idx as JSON, or nothing when idx holds no such record.
    std::optional<ordered_json> (*Write)(lua_State* L, int idx);
};

// Builds the three conversions for one T. The lambdas capture nothing, so Push and Write fit plain
// function pointers, and T lives on only in their bodies. Parser and Push have to agree on
// std::shared_ptr<T>: casting the std::any to anything else throws std::bad_any_cast.
template <class T>
JsonRecord RecordOf(std::string name) {
    JsonRecord record;
    record.Type = Util::JsonType{std::move(name), [](const ordered_json& json) {
                                     return std::any(System::Json::FromJson<std::shared_ptr<T>>(json));
                                 }};
    record.Push = [](lua_State* L, const std::any& value) { LuaPush(L, std::any_cast<std::shared_ptr<T>>(value)); };
    record.Write = [](lua_State* L, int idx) -> std::optional<ordered_json> {
        // Tests the type before LuaCheck converts it, so that a value of another type gives an
        // empty result and the caller can go on to the next record.
        if (!LuaInterface::LuaIs<std::shared_ptr<T>>(L, idx)) return std::nullopt;
        const std::shared_ptr<T> object = LuaCheck<std::shared_ptr<T>>(L, idx);
        // A null object has nothing to dereference, so it counts as no record.
        if (!object) return std::nullopt;
        return System::Json::ToJson(*object);
    };
    return record;
}

// Built on the first call and unchanged afterwards, so the references CheckJsonRecord hands out
// stay valid.
const std::vector<JsonRecord>& JsonRecords() {
    static const std::vector<JsonRecord> s_Records = {
        RecordOf<RemoteConfig>("RemoteConfig"),
        RecordOf<RemoteVersion>("RemoteVersion"),
        RecordOf<RuntimeChannelInfo>("RuntimeChannelInfo"),
        RecordOf<Conf::DevelopServer>("Conf.DevelopServer"),
        RecordOf<Conf::DevelopServersConf>("Conf.DevelopServersConf"),
    };
    return s_Records;
}

// Matches the type name exactly, including its prefix: "Conf.DevelopServer" is found,
// "DevelopServer" is not. An unknown name throws instead of coming back as a failed parse.
const JsonRecord& CheckJsonRecord(lua_State* L, int idx) {
    const std::string name = LuaTypeArgs::CheckName(L, idx);
    for (const JsonRecord& record : JsonRecords())
        if (record.Type.Name == name) return record;
    throw System::ArgumentException("Helper.Util.TryFromJson: no JSON record type named " + name);
}

// Declared ahead because ValueToJson and TableToJson call each other for nested tables.
ordered_json TableToJson(lua_State* L, int idx, int depth);

// Converts the value at idx and leaves the stack as it was. depth is that of the table holding the
// value; a nested table goes one deeper.
ordered_json ValueToJson(lua_State* L, int idx, int depth) {
    switch (lua_type(L, idx)) {
    case LUA_TNIL: return nullptr;
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER: {
        const double number = lua_tonumber(L, idx);
        // Whole numbers are written as integers: 3.0 becomes 3, while 2.5 and 1e16 stay doubles.
        // The bound lies below 2^53, so the cast to int64_t neither overflows nor loses digits.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.0e15)
            return static_cast<int64_t>(number);
        if (!std::isfinite(number)) throw System::ArgumentException("JSON has no infinite or NaN numbers");
        return number;
    }
    case LUA_TSTRING: return LuaCheck<std::string>(L, idx);
    case LUA_TTABLE: return TableToJson(L, idx, depth + 1);
    // Functions, userdata, threads and the like have no JSON form. That includes a JSON record
    // placed inside a plain table, since records are recognised only as the outermost value.
    default: throw LuaInterface::LuaTypeError("a JSON value", LuaInterface::detail::LuaTypeNameAt(L, idx));
    }
}

// Walks the table twice: first to collect the key names and decide between list and object, then
// to convert the values in a fixed order. When a nested value throws, the value pushed here is
// popped before the exception goes on.
ordered_json TableToJson(lua_State* L, int idx, int depth) {
    // The outermost table has depth 0, so depth 64 still passes and 65 throws. A table that
    // contains itself ends here too.
    if (depth > kMaxJsonDepth) throw System::ArgumentException("a table nests too deep to be saved as JSON");
    // The pushes below would shift a relative index such as the -1 that nested calls pass in, so
    // it is made absolute first.
    idx = LuaInterface::LuaAbsIndex(L, idx);
    const size_t length = lua_objlen(L, idx);
    size_t keys = 0;
    std::vector<std::string> names;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        ++keys;
        // Testing the type first matters, because lua_tostring turns a number key into a string in
        // place and lua_next could then no longer find its position.
        if (lua_type(L, -2) == LUA_TSTRING) names.emplace_back(lua_tostring(L, -2));
        else if (lua_type(L, -2) == LUA_TNUMBER) {
            // The copy takes the conversion to text, and the original key stays a number for the
            // next lua_next.
            lua_pushvalue(L, -2);
            names.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        } else {
            // Drops both value and key, since the iteration is abandoned here.
            lua_pop(L, 2);
            throw System::ArgumentException("JSON object keys are texts or numbers");
        }
        // Removes the value and keeps the key, from which lua_next continues.
        lua_pop(L, 1);
    }
    // The length alone doesn't show a list. {"a", "b"} has length 2 and 2 keys and becomes an
    // array; {"a", "b", x = 1} has 3 keys and becomes an object with "1", "2" and "x". An empty
    // table has length 0 and becomes an empty object.
    if (length > 0 && keys == length) {
        ordered_json list = ordered_json::array();
        for (size_t i = 1; i <= length; ++i) {
            lua_rawgeti(L, idx, static_cast<int>(i));
            try {
                list.push_back(ValueToJson(L, -1, depth));
            } catch (...) {
                lua_pop(L, 1);
                throw;
            }
            lua_pop(L, 1);
        }
        return list;
    }
    // lua_next gives no dependable order. The names sort as text, so "10" comes before "2".
    std::sort(names.begin(), names.end());
    ordered_json object = ordered_json::object();
    for (const std::string& name : names) {
        // Looks the name up as a string key first. For {[10] = "a"} the name "10" finds nil, and
        // the second lookup with the number 10 finds "a".
        lua_pushlstring(L, name.data(), name.size());
        lua_rawget(L, idx);
        if (lua_isnil(L, -1)) {
            // A number key: read it by number.
            lua_pop(L, 1);
            lua_pushnumber(L, std::stod(name));
            lua_rawget(L, idx);
        }
        try {
            object[name] = ValueToJson(L, -1, depth);
        } catch (...) {
            lua_pop(L, 1);
            throw;
        }
        lua_pop(L, 1);
    }
    return object;
}

// --- bodies with optional, out or loose arguments ---

int GetUtcNow(lua_State* L) {
    // A missing argument is passed on as 0; the registration admits zero or one argument.
    LuaPush(L, Util::GetUtcNow(LuaOptional<int64_t>(L, 1, 0)));
    return 1;
}

int GetUtcNowMillis(lua_State* L) {
    LuaPush(L, Util::GetUtcNowMillis(LuaOptional<int64_t>(L, 1, 0)));
    return 1;
}

int GenHashMD5(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 1);
    // The span below only views these bytes, so the vector has to stay alive until the digest has
    // been computed.
    const std::vector<uint8_t> bytes = detail::Reader<std::vector<uint8_t>>::Read(L, 1);
    LuaPush(L, Util::GenHashMD5(std::span<const uint8_t>(bytes)));
    return 1;
}

// Takes the text, the record type and a placeholder for the out value, which is counted but not
// read. Returns the success flag, then the object, or nil on failure.
int TryFromJson(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 3);
    const std::string json = LuaCheck<std::string>(L, 1);
    // An unknown type name throws here, before any parsing; only the parse itself reports its
    // outcome through ok.
    const JsonRecord& record = CheckJsonRecord(L, 2);
    std::any obj;
    const bool ok = Util::TryFromJson(json, record.Type, obj);
    LuaPush(L, ok);
    if (ok) record.Push(L, obj);
    else lua_pushnil(L);
    return 2;
}

// Tries the known records first, then a plain table. Anything else, nil included, returns false
// without touching the file.
int TrySaveJsonToFile(lua_State* L) {
    const std::string file = LuaCheck<std::string>(L, 1);
    const Util::Formatting formatting =
        lua_isnoneornil(L, 3) ? Util::Formatting::None : LuaCheck<Util::Formatting>(L, 3);
    std::optional<ordered_json> json;
    for (const JsonRecord& record : JsonRecords()) {
        // The assignment is the test: an empty optional moves on to the next record, and the first
        // match ends the loop.
        if ((json = record.Write(L, 2))) break;
    }
    if (!json) {
        if (!lua_istable(L, 2)) {
            LuaPush(L, false);
            return 1;
        }
        // The whole table is converted before the file is written, so a bad key or a NaN deep
        // inside leaves no partial output.
        try {
            json = TableToJson(L, 2, 0);
        } catch (const System::Exception&) {
            // Like any other failure to write: false, nothing written.
            LuaPush(L, false);
            return 1;
        }
    }
    LuaPush(L, Util::TrySaveJsonToFile(file, *json, formatting));
    return 1;
}

int PathCombine(lua_State* L) {
    // Each part as an argument, or one list of parts.
    if (lua_gettop(L) == 1 && !lua_isstring(L, 1)) {
        LuaPush(L, Util::PathCombine(LuaCheck<std::vector<std::string>>(L, 1)));
        return 1;
    }
    LuaPush(L, Util::PathCombine(LuaInterface::LuaCheckParams<std::string>(L, 1)));
    return 1;
}

// Pairs in order ({{"a", "1"}, {"b", "2"}}) or a table of keys (sorted).
std::vector<Util::UrlParameter> CheckUrlParameters(lua_State* L, int idx) {
    std::vector<Util::UrlParameter> parameters;
    // nil stands for no parameters. idx has to be a positive index, because the code below uses it
    // after pushing onto the stack.
    if (lua_isnil(L, idx)) return parameters;
    if (!lua_istable(L, idx)) LuaInterface::detail::ThrowTypeError(L, idx, "table");
    const size_t length = lua_objlen(L, idx);
    // A length above 0 selects the list of pairs, and text keys in the same table are then
    // ignored.
    if (length > 0) {
        for (size_t i = 1; i <= length; ++i) {
            lua_rawgeti(L, idx, static_cast<int>(i));
            if (!lua_istable(L, -1)) {
                lua_pop(L, 1);
                throw System::ArgumentException("Helper.Util.ToUrlParameters: each pair is a table {key, value}");
            }
            lua_rawgeti(L, -1, 1);
            lua_rawgeti(L, -2, 2);
            Util::UrlParameter pair;
            // With key and value both pushed, the key sits at -2. A key that is neither text nor
            // number becomes an empty text; a value of that sort leaves second unset.
            pair.first = lua_isstring(L, -2) ? lua_tostring(L, -2) : "";
            if (lua_isstring(L, -1)) pair.second = std::string(lua_tostring(L, -1));
            // Removes value, key and the pair's table together.
            lua_pop(L, 3);
            parameters.push_back(std::move(pair));
        }
        return parameters;
    }
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        // Keys that aren't texts are skipped, so lua_tostring below never converts a key that
        // lua_next still needs.
        if (lua_type(L, -2) == LUA_TSTRING) {
            Util::UrlParameter pair;
            pair.first = lua_tostring(L, -2);
            if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
                lua_pushvalue(L, -1);
                pair.second = std::string(lua_tostring(L, -1));
                lua_pop(L, 1);
            }
            parameters.push_back(std::move(pair));
        }
        lua_pop(L, 1);
    }
    // Sorting by key makes the query independent of the table's iteration order; the list form
    // keeps the script's order instead.
    std::sort(parameters.begin(), parameters.end(),
              [](const Util::UrlParameter& a, const Util::UrlParameter& b) { return a.first < b.first; });
    return parameters;
}

int ToUrlParameters(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 2);
    const std::vector<Util::UrlParameter> parameters = CheckUrlParameters(L, 1);
    // A nil link counts as an empty text.
    const std::string link = lua_isnil(L, 2) ? std::string() : LuaCheck<std::string>(L, 2);
    LuaPush(L, Util::ToUrlParameters(parameters, link));
    return 1;
}

// The third argument is the out placeholder and isn't read. Returns the flag first, then the
// comparison result.
int TryCompareVersion(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 3);
    const std::string ver1 = LuaCheck<std::string>(L, 1);
    const std::string ver2 = LuaCheck<std::string>(L, 2);
    LuaOut<int32_t> result;
    const bool ok = Util::TryCompareVersion(ver1, ver2, result.Value);
    return LuaReturn(L, ok, result);
}

// Takes the camera and two unread placeholders. Returns width and height with no success flag in
// front.
int GetCameraFrustumSize(lua_State* L) {
    LuaInterface::LuaCheckArgCount(L, 3);
    const auto camera = detail::Reader<KilnEngine::Ref<Foundation::Seams::ICameraView>>::Read(L, 1);
    LuaOut<float> width;
    LuaOut<float> height;
    Util::GetCameraFrustumSize(camera, width.Value, height.Value);
    return LuaReturn(L, width, height);
}

using GetOrAddOnObject = KilnEngine::Ref<KilnEngine::Component> (*)(const KilnEngine::Ref<KilnEngine::SceneObject>&,
                                                                     const KilnEngine::ComponentType&);
using GetOrAddOnNode = KilnEngine::Ref<KilnEngine::Component> (*)(const KilnEngine::Ref<KilnEngine::Transform>&,
                                                                   const KilnEngine::ComponentType&);

} // namespace

// Each Begin call needs its matching End in reverse order, since the names registered between them
// go to whatever is open at that point.
void BindHelper(LuaInterface::LuaState& state) {
    state.BeginModule("Helper");

    state.BeginStaticLibs("Util");
    Overloaded<"GetUtcNow", "Helper.Util.GetUtcNow", RangeForm<0, 1, &GetUtcNow>>(state);
    Overloaded<"GetUtcNowMillis", "Helper.Util.GetUtcNowMillis", RangeForm<0, 1, &GetUtcNowMillis>>(state);
    Function<"GetLocalTime", &Util::GetLocalTime>(state);
    // The casts pick one C++ overload per form: two integers, or a single text.
    Overloaded<"GetUtc", "Helper.Util.GetUtc",
               StaticForm<static_cast<int32_t (*)(int32_t, int32_t)>(&Util::GetUtc)>,
               StaticForm<static_cast<int32_t (*)(std::string_view)>(&Util::GetUtc)>>(state);
    Function<"GetUtcMS", &Util::GetUtcMS>(state);
    Function<"GetUtcFromSpecificTimezone", &Util::GetUtcFromSpecificTimezone>(state);
    Function<"GetUtcSecondsSpan", &Util::GetUtcSecondsSpan>(state);
    // The forms differ in result too: without arguments a number, with a text a text.
    Overloaded<"GetTimeZone", "Helper.Util.GetTimeZone", StaticForm<static_cast<int32_t (*)()>(&Util::GetTimeZone)>,
               StaticForm<static_cast<std::string (*)(std::string_view)>(&Util::GetTimeZone)>>(state);
    Function<"GetDateNow", &Util::GetDateNow>(state);
    Function<"GetDateTimeNow", &Util::GetDateTimeNow>(state);
    Function<"HMTimeFormat", &Util::HMTimeFormat>(state);
    Function<"LongTimeFormat", &Util::LongTimeFormat>(state);
    Function<"ShortTimeFormat", &Util::ShortTimeFormat>(state);
    Function<"B2KB", &Util::B2KB>(state);
    Function<"B2MB", &Util::B2MB>(state);
    Function<"KB2MB", &Util::KB2MB>(state);
    Function<"B2KBOrMB", &Util::B2KBOrMB>(state);
    Function<"GenMD5", &Util::GenMD5>(state);
    Function<"GenHmacMD5", &Util::GenHmacMD5>(state);
    Function<"GenFileMD5", &Util::GenFileMD5>(state);
    Custom<"GenHashMD5", &GenHashMD5>(state);
    Custom<"TryFromJson", &TryFromJson>(state);
    // Accepts two or three arguments, so scripts may leave out the formatting.
    Overloaded<"TrySaveJsonToFile", "Helper.Util.TrySaveJsonToFile", RangeForm<2, 3, &TrySaveJsonToFile>>(state);
    Function<"CreateDirectory", &Util::CreateDirectory>(state);
    Custom<"PathCombine", &PathCombine>(state);
    Function<"GetFileNameWithoutExtension", &Util::GetFileNameWithoutExtension>(state);
    Function<"GetStreamingAssetsPath", &Util::GetStreamingAssetsPath>(state);
    Function<"GetStreamingAssetsURL", &Util::GetStreamingAssetsURL>(state);
    Function<"NoBreakingSpace", &Util::NoBreakingSpace>(state);
    Function<"RegexEscape", &Util::RegexEscape>(state);
    Function<"RegexUnescape", &Util::RegexUnescape>(state);
    Custom<"ToUrlParameters", &ToUrlParameters>(state);
    Function<"GenGuid", &Util::GenGuid>(state);
    Function<"IsVersionValid", &Util::IsVersionValid>(state);
    Custom<"TryCompareVersion", &TryCompareVersion>(state);
    Overloaded<"GetOrAddComponent", "Helper.Util.GetOrAddComponent",
               StaticForm<static_cast<GetOrAddOnObject>(&Util::GetOrAddComponent)>,
               StaticForm<static_cast<GetOrAddOnNode>(&Util::GetOrAddComponent)>>(state);
    Function<"GetChildPath",
             static_cast<std::string (*)(const KilnEngine::Ref<KilnEngine::Transform>&,
                                         const KilnEngine::Ref<KilnEngine::Transform>&)>(&Util::GetChildPath)>(state);
    Custom<"GetCameraFrustumSize", &GetCameraFrustumSize>(state);
    state.EndStaticLibs();

    // Opens the Util table again as a module, so that Formatting sits beside the functions
    // registered above. The first EndModule closes this nested level, the last one closes Helper.
    BeginNested(state, "Util");
    Enum<Util::Formatting>(state, "Formatting",
                           {{"None", Util::Formatting::None}, {"Indented", Util::Formatting::Indented}});
    state.EndModule();

    state.BeginStaticLibs("QRCodeTextureGenerator");
    Function<"Generate", &Helper::QRCodeTextureGenerator::Generate>(state);
    state.EndStaticLibs();

    state.EndModule();
}

} // namespace LuaFramework::Bindings
