#pragma once
// The one map from the table's types to C++:
//
//   int long float double bool      int32_t int64_t float double bool
//   string, records, List<T>, T[],  std::optional<...>: null travels; elements as the
//   Dictionary<string,V>            records hold them (std::vector<std::string>, std::map<...>)
//   Dictionary<string,object>       EventPayload (inside std::optional)
//   object, JsonObject              nlohmann::ordered_json
//   CrossVoid, CrossBool, Try<A,B>  the boxed results, by value
//   enumerations                    by value
//   SDK errors (GatewayError ...)   std::exception_ptr, the SDK's error road
//   interfaces of the table         std::shared_ptr<I>
//   Action<...>, Func<..., R>       System::Action<...>, System::Func<R, ...> (Lua delegates pass straight in)
//   IAwaitable<T>                   std::shared_ptr<IAwaitable<T>>, as a result only
//
// A result (or an awaited value) of a record that other records extend is a
// std::shared_ptr<const R>, so a derived record delivered in its place keeps
// its type and the caller can read it as such (UserInfo from a login may be a
// UCenterUserPlusInfo).

#include "sdk/contractgen/ContractTable.h"
#include "sdk/contractgen/TableError.h"
#include "sdk/contractgen/TypeExpr.h"

#include <optional>
#include <set>
#include <string>

namespace Sdk::ContractGen {

enum class ResultKind { None, Awaitable, Value, Action };

// What a generated declaration needs for its types.
struct Includes {
    std::set<std::string> Project;    // "sdk/core/records/UserInfo.h"
    std::set<std::string> System;     // "optional"
    std::set<std::string> Interfaces; // other interfaces named, for forward declarations
};

struct CppType {
    std::string Spelling;
    bool ByValue = false;     // scalars, enumerations, boxed results
    bool ByReference = false; // an interface or a callable: reaches the native side as a reference object
};

class TypeMap {
public:
    explicit TypeMap(const ContractTable& table) : m_Table(table) {}

    // Every parameter and result type of the table; faults name the type.
    void Check(TableErrors& errors) const;

    // Types the table has passed Check with.
    CppType ParameterType(const TypeExpr& type, Includes& includes) const;
    CppType ResultType(const TypeExpr& type, Includes& includes) const;

    static ResultKind KindOf(const std::optional<TypeExpr>& result);

private:
    enum class Position { Parameter, Result, Awaited, DelegateArgument, Element, PairMember };

    // The spelling, or the fault in `error`.
    std::string Map(const TypeExpr& type, Position position, Includes& includes, std::string& error) const;
    std::string MapNamed(const TypeExpr& type, Position position, Includes& includes, std::string& error) const;

    const ContractTable& m_Table;
};

} // namespace Sdk::ContractGen
