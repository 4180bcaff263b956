#pragma once
// Values to bridge strings by their declared type, and back.
//
// The converter tables are ordered (a type at most once); an entry of a
// generic definition serves every type closed over it. From-native entries
// receive the closed type, so they can read its arguments.

#include "sdk/bridge/types/Boxed.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Wendal::Cross::Api {

using FromNativeConvert = std::function<Boxed(Type type, const std::string& text)>;
using ToNativeConvert = std::function<std::string(Type type, const Boxed& value)>;
using FromNativeConvertDic = std::vector<std::pair<Type, FromNativeConvert>>;
using ToNativeConvertDic = std::vector<std::pair<Type, ToNativeConvert>>;

class IConverter {
public:
    virtual ~IConverter() = default;

    // Appends the entries of both maps (absent or empty ones add nothing);
    // a type already held is a duplicate-key error.
    virtual void SetTypeConvert(const std::optional<FromNativeConvertDic>& fromRemoteConvertDic,
                                const std::optional<ToNativeConvertDic>& toRemoteConvertDic) = 0;
    // `retStr` absent (not the text null): the type's default value or null.
    virtual Boxed StringToValue(Type type, const std::optional<std::string>& retStr) = 0;
    // By the declared type, never the value's own.
    virtual std::string ValueToString(Type type, const Boxed& value) = 0;
    // A proxy of the native preset object (reference -1) as `type`.
    virtual Boxed GetRemotePresetObject(Type type) = 0;
};

} // namespace Wendal::Cross::Api
