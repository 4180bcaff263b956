/*
 * Translates the table's types into C++ spellings and gathers the headers each spelling needs. Map
 * handles arrays and passes the rest to MapNamed, which calls Map again for type arguments. The
 * position handed down decides where optional and shared pointers appear and which types are
 * refused. Check runs this over the operations to find faults; ParameterType and ResultType run it
 * again for the spelling and drop the error text, so Check has to pass first.
 */
#include "sdk/contractgen/TypeMap.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace Sdk::ContractGen {

namespace {

// The leading :: makes a spelling resolve from the global namespace, whatever namespace the
// generated code stands in.
constexpr std::string_view ServicesNamespace = "::Quillon::BrennSDK::Services::";
constexpr std::string_view InnerNamespace = "::Quillon::BrennSDK::Native::Server::Svinner::";

// The records of sdk/core/records/, with the record each one extends.
struct RecordEntry {
    std::string_view Name;
    bool Inner; // Svinner rather than Services
    std::string_view Base;
};

// The header path is built from the name, so a new entry needs a file of that name in
// sdk/core/records/. Inner picks the namespace, and naming a Base changes how that base is
// returned, through IsExtended.
constexpr RecordEntry Records[] = {
    {"AccessToken", false, ""},          {"AdConfig", false, ""},
    {"AdLoadResult", false, ""},         {"AddictionBean", true, ""},
    {"AddictionResult", true, ""},       {"AudioInfo", false, ""},
    {"AuthenticateInfo", false, ""},     {"BrennAssetLocation", false, ""},
    {"BrennPackLocation", false, ""},    {"BrennPackState", false, ""},
    {"BrennPackStates", false, ""},      {"ChannelLoginResponseInfo", true, ""},
    {"ClientProduct", false, ""},        {"CreateOrderInfo", true, ""},
    {"CustomerInfo", false, ""},         {"CustomerPayInfo", true, ""},
    {"DialogStyle", false, ""},          {"DiscountInfo", false, ""},
    {"DownloadError", false, ""},        {"DownloadInfo", false, ""},
    {"DownloadProgress", false, ""},     {"GatewayRequestInfo", false, ""},
    {"GatewayRespondInfo", false, ""},   {"HttpRequestInfo", false, ""},
    {"HttpReturnInfo", false, ""},       {"LocalNotification", false, ""},
    {"MailInfo", false, ""},             {"MarloMemory", false, ""},
    {"NativeProductInfo", true, ""},     {"PayOrderInfo", false, ""},
    {"PayResponseInfo", true, ""},       {"PelloqUserRoleInfo", false, ""},
    {"PlatformOrderInfo", true, "CreateOrderInfo"},
    {"PreEventData", false, ""},         {"ProductLocalizePrice", false, ""},
    {"ProtocolShowResult", false, ""},   {"PurchaseStatus", false, ""},
    {"RealNameInfo", false, ""},         {"RegionInfo", false, ""},
    {"Role", false, ""},                 {"SafeRectArea", false, ""},
    {"SensitiveWorldResult", false, ""}, {"ShareAppMessage", false, ""},
    {"ShareInfo", false, ""},            {"ShareTimelineResult", false, ""},
    {"ShowShareImageMenu", false, ""},   {"SocialLoginResponseInfo", true, ""},
    {"SolarEngineOrderInfo", false, ""}, {"SolarEnginePurchaseInfo", false, ""},
    {"ThirdPartUserInfo", true, ""},     {"UCenterUserInfo", true, "UserInfo"},
    {"UCenterUserPlusInfo", true, "UCenterUserInfo"},
    {"UnregisterUserInfo", true, ""},    {"UserCheckInfo", false, ""},
    {"UserInfo", false, ""},             {"UserInfoData", false, ""},
    {"UserRecorder", true, ""},          {"WebActivitiesInfo", false, ""},
};

// A type that ParameterType marks as passed by value, with its full C++ name and the header to
// include for it.
struct NamedValueType {
    std::string_view Name;
    std::string_view Spelling;
    std::string_view Header;
};

constexpr NamedValueType ValueTypes[] = {
    {"AccountEventType", "::Quillon::BrennSDK::Services::AccountEventType", "sdk/core/contract/AccountEventType.h"},
    {"ImplType", "::Quillon::BrennSDK::Services::Types::ImplType", "sdk/core/ImplType.h"},
    {"SdkProductType", "::Quillon::BrennSDK::Native::Server::Svinner::SdkProductType",
     "sdk/core/contract/SdkProductType.h"},
    {"CrossVoid", "::Brenn::Base::Boxed::CrossVoid", "sdk/core/CrossVoid.h"},
    {"CrossBool", "::Brenn::Base::Boxed::CrossBool", "sdk/core/CrossBool.h"},
};

// Table name first, C++ type second. byte is absent because Map accepts it only as the element of
// an array.
constexpr std::string_view ScalarNames[][2] = {
    {"int", "int32_t"}, {"long", "int64_t"}, {"float", "float"}, {"double", "double"}, {"bool", "bool"},
};

// The SDK's error classes; they travel as the exception itself.
constexpr std::string_view ErrorTypes[] = {
    "NativeEx",    "SDKError",   "AccountError",   "AdError",  "CloudStorageError", "GatewayError",
    "InitError",   "LoginError", "PayError",       "SocialError", "TranslateError", "UCenterError",
};

template <class Range>
bool Contains(const Range& range, std::string_view name) {
    return std::find(std::begin(range), std::end(range), name) != std::end(range);
}

// Null when the name is no record; MapNamed then goes on to the interfaces.
const RecordEntry* FindRecord(std::string_view name) {
    for (const RecordEntry& record : Records) {
        if (record.Name == name) return &record;
    }
    return nullptr;
}

// A record that another record extends: its results are shared pointers.
bool IsExtended(std::string_view name) {
    // UserInfo, CreateOrderInfo and UCenterUserInfo qualify. Returned by value, a derived record
    // such as UCenterUserPlusInfo would be sliced to its base.
    return std::any_of(std::begin(Records), std::end(Records), [name](const RecordEntry& r) { return r.Base == name; });
}

// An array of callables does not count; Map refuses it through the element position.
bool IsDelegate(const TypeExpr& type) { return !type.IsArray && (type.Name == "Action" || type.Name == "Func"); }

} // namespace

void TypeMap::Check(TableErrors& errors) const {
    for (const Interface& iface : m_Table.Interfaces) {
        for (const Operation& op : iface.Operations) {
            // Spellings and includes are thrown away here; only the error matters. Each operation
            // reports at most one fault, under its own line.
            Includes includes;
            std::string error;
            for (const Parameter& parameter : op.Parameters) {
                Map(parameter.Type, Position::Parameter, includes, error);
                if (!error.empty()) break;
            }
            if (error.empty() && op.Result) Map(*op.Result, Position::Result, includes, error);
            if (!error.empty()) errors.push_back(TableError{op.Line, error});
        }
    }
}

CppType TypeMap::ParameterType(const TypeExpr& type, Includes& includes) const {
    std::string error;
    CppType cpp;
    cpp.Spelling = Map(type, Position::Parameter, includes, error);
    // Scalars and the named value types get ByValue, callables and interfaces ByReference. For the
    // rest, such as string or a record, both flags stay false.
    bool scalar = !type.IsArray && (std::any_of(std::begin(ScalarNames), std::end(ScalarNames),
                                                [&](const auto& s) { return s[0] == type.Name; }) ||
                                    std::any_of(std::begin(ValueTypes), std::end(ValueTypes),
                                                [&](const NamedValueType& v) { return v.Name == type.Name; }));
    cpp.ByValue = scalar;
    // An array keeps the name of its element, so without the IsArray test an array of interfaces
    // would count as an interface.
    cpp.ByReference = IsDelegate(type) || (!type.IsArray && m_Table.Find(type.Name) != nullptr);
    return cpp;
}

CppType TypeMap::ResultType(const TypeExpr& type, Includes& includes) const {
    std::string error;
    CppType cpp;
    cpp.Spelling = Map(type, Position::Result, includes, error);
    return cpp;
}

// Looks at the outermost type only and needs no table. Func counts as ResultKind::Action too, and
// an array is a Value whatever its elements are.
ResultKind TypeMap::KindOf(const std::optional<TypeExpr>& result) {
    if (!result) return ResultKind::None;
    if (!result->IsArray && result->Name == "IAwaitable") return ResultKind::Awaitable;
    if (IsDelegate(*result)) return ResultKind::Action;
    return ResultKind::Value;
}

std::string TypeMap::Map(const TypeExpr& type, Position position, Includes& includes, std::string& error) const {
    // The first fault wins: once error is set, nested and later calls return at once and leave it
    // as it is.
    if (!error.empty()) return {};
    if (!type.IsArray) return MapNamed(type, position, includes, error);

    // T[] is a list of T.
    TypeExpr element = type;
    element.IsArray = false;
    // byte is handled here and not in MapNamed, so byte[] becomes a std::vector<uint8_t>, while a
    // lone byte or List<byte> ends as an unknown type.
    std::string inner = element.Name == "byte" && element.Args.empty() ? "uint8_t"
                                                                      : Map(element, Position::Element, includes, error);
    if (element.Name == "byte") includes.System.insert("cstdint");
    includes.System.insert("vector");
    std::string spelling = "std::vector<" + inner + ">";
    // Only the outermost collection is optional: a List<string[]> parameter gives
    // std::optional<std::vector<std::vector<std::string>>>.
    if (position == Position::Element) return spelling;
    includes.System.insert("optional");
    return "std::optional<" + spelling + ">";
}

std::string TypeMap::MapNamed(const TypeExpr& type, Position position, Includes& includes, std::string& error) const {
    const std::string& name = type.Name;
    // Has to pass before type.Args is indexed, since the parser accepts a type with whatever
    // number of arguments.
    auto expectArgs = [&](size_t count) {
        if (type.Args.size() == count) return true;
        error = "type '" + type.ToString() + "' takes " + std::to_string(count) + " type argument" +
                (count == 1 ? "" : "s");
        return false;
    };
    // Elements are held plain; in other positions the value may be missing, which std::optional
    // carries. Members of a Try keep it: Try<bool,string> holds bool and
    // std::optional<std::string>.
    auto optionalUnlessElement = [&](std::string spelling) {
        if (position == Position::Element) return spelling;
        includes.System.insert("optional");
        return "std::optional<" + spelling + ">";
    };

    if (name == "void") {
        error = "write no result instead of void";
        return {};
    }
    if (name == "IAwaitable") {
        if (position != Position::Result) {
            error = "IAwaitable<T> is allowed only as an operation's result";
            return {};
        }
        if (!expectArgs(1)) return {};
        // The argument is mapped as Awaited, so an extended record becomes a shared pointer just
        // as it does in a direct result.
        includes.Project.insert("sdk/core/IAwaitable.h");
        includes.System.insert("memory");
        return "std::shared_ptr<::Brenn::Base::Api::IAwaitable<" + Map(type.Args[0], Position::Awaited, includes, error) +
               ">>";
    }
    if (name == "Action" || name == "Func") {
        if (position == Position::Element || position == Position::PairMember) {
            error = "a callable cannot be held in a collection";
            return {};
        }
        if (name == "Func" && type.Args.empty()) {
            error = "Func takes its result as the last type argument";
            return {};
        }
        std::vector<std::string> args;
        for (const TypeExpr& arg : type.Args) args.push_back(Map(arg, Position::DelegateArgument, includes, error));
        includes.Project.insert("kiln/base/Delegate.h");
        std::string spelling = name == "Action" ? "::System::Action<" : "::System::Func<";
        if (name == "Func") {
            // Func<int,string> has collected int32_t and std::optional<std::string>; afterwards
            // the string stands first. Rotating left over reverse iterators moves the last entry
            // to the front and keeps the others in order.
            std::rotate(args.rbegin(), args.rbegin() + 1, args.rend()); // the result goes first
        }
        for (size_t i = 0; i < args.size(); ++i) spelling += (i > 0 ? ", " : "") + args[i];
        return spelling + ">";
    }
    if (name == "List") {
        if (!expectArgs(1)) return {};
        std::string inner = Map(type.Args[0], Position::Element, includes, error);
        includes.System.insert("vector");
        return optionalUnlessElement("std::vector<" + inner + ">");
    }
    if (name == "Dictionary") {
        if (!expectArgs(2)) return {};
        // Compares ToString rather than Name, so that string[] is refused as a key too.
        if (type.Args[0].ToString() != "string") {
            error = "dictionary keys are strings, got '" + type.Args[0].ToString() + "'";
            return {};
        }
        // An object value turns the whole dictionary into an EventPayload instead of a map.
        if (type.Args[1].ToString() == "object") {
            includes.Project.insert("sdk/core/EventPayload.h");
            return optionalUnlessElement("::Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload");
        }
        std::string inner = Map(type.Args[1], Position::Element, includes, error);
        includes.System.insert("map");
        includes.System.insert("string");
        return optionalUnlessElement("std::map<std::string, " + inner + ">");
    }
    if (name == "Try") {
        if (!expectArgs(2)) return {};
        std::string first = Map(type.Args[0], Position::PairMember, includes, error);
        std::string second = Map(type.Args[1], Position::PairMember, includes, error);
        includes.Project.insert("sdk/core/Try.h");
        return "::Quillon::BrennSDK::Services::Try<" + first + ", " + second + ">";
    }

    // The names that take arguments were handled above, so arguments on anything from here on are
    // a fault, for instance string<int>.
    if (!type.Args.empty()) {
        error = "type '" + name + "' takes no type arguments";
        return {};
    }
    if (name == "string") {
        includes.System.insert("string");
        return optionalUnlessElement("std::string");
    }
    if (name == "object" || name == "JsonObject") {
        includes.System.insert("nlohmann/json.hpp");
        // Gets no optional, as a JSON value has a null state of its own.
        return "::nlohmann::ordered_json";
    }
    for (const auto& scalar : ScalarNames) {
        if (scalar[0] == name) {
            includes.System.insert("cstdint");
            return std::string(scalar[1]);
        }
    }
    for (const NamedValueType& value : ValueTypes) {
        if (value.Name == name) {
            includes.Project.insert(std::string(value.Header));
            return std::string(value.Spelling);
        }
    }
    if (Contains(ErrorTypes, name)) {
        if (position == Position::Element || position == Position::PairMember) {
            error = "an error cannot be held in a collection";
            return {};
        }
        includes.System.insert("exception");
        return "std::exception_ptr";
    }
    if (const RecordEntry* record = FindRecord(name)) {
        includes.Project.insert("sdk/core/records/" + name + ".h");
        std::string qualified = std::string(record->Inner ? InnerNamespace : ServicesNamespace) + name;
        // As a parameter or element UserInfo stays a value; as a result it becomes
        // std::shared_ptr<const ::Quillon::BrennSDK::Services::UserInfo>.
        if ((position == Position::Result || position == Position::Awaited) && IsExtended(name)) {
            includes.System.insert("memory");
            return "std::shared_ptr<const " + qualified + ">";
        }
        return optionalUnlessElement(qualified);
    }
    // Looked up last, so a name in the lists above wins over an interface of the same name. A
    // shared pointer can be null and therefore gets no optional.
    if (const Interface* iface = m_Table.Find(name)) {
        includes.Interfaces.insert(name);
        includes.System.insert("memory");
        return "std::shared_ptr<::" + std::string(NamespaceOf(iface->Kind)) + "::" + name + ">";
    }
    error = "unknown type '" + name + "'";
    return {};
}

} // namespace Sdk::ContractGen
