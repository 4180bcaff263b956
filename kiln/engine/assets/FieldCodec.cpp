/*
 * Converts single field values to and from JSON and throws FormatException when stored data has
 * the wrong kind or range. Scalars go through one function each way or are checked on reading
 * only. References take two steps: ReadReference validates the JSON into a StoredReference, and
 * ResolveReference turns that into an object and checks its type against the declared one. The
 * functions keep no state of their own; local ids and asset indexes come from the context passed
 * in.
 */
#include "kiln/engine/assets/FieldCodec.h"

#include <cmath>
#include <string_view>

namespace KilnEngine::detail {

namespace {

// These spellings are shared by WriteFloat and ReadFloat and are matched exactly, so "nan" is
// refused. Changing one makes data already written with it unreadable.
constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kNegativeInfinity = "-Infinity";
// WriteReference and ReadReference both depend on these keys, and the error messages there spell
// them out by hand.
constexpr const char* kLocalKey = "ref";
constexpr const char* kAssetKey = "asset";

// Largest integer a double holds exactly; integral floats beyond it are refused.
constexpr double kExactIntegerLimit = 9007199254740992.0;

} // namespace

// Returns a phrase with its article where one is needed, ready to follow "found" in an error
// message.
std::string DescribeJsonKind(const SerializedJson& json) {
    switch (json.type()) {
    case SerializedJson::value_t::null: return "null";
    case SerializedJson::value_t::boolean: return "a boolean";
    case SerializedJson::value_t::string: return "a string";
    case SerializedJson::value_t::array: return "an array";
    case SerializedJson::value_t::object: return "an object";
    case SerializedJson::value_t::number_integer:
    case SerializedJson::value_t::number_unsigned:
    case SerializedJson::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

// JSON has no literal for NaN or the infinities, so they are stored as strings.
SerializedJson WriteFloat(double value) {
    if (std::isnan(value)) return std::string(kNaN);
    if (std::isinf(value)) return std::string(value > 0 ? kInfinity : kNegativeInfinity);
    return value;
}

double ReadFloat(const SerializedJson& json) {
    if (json.is_number()) return json.get<double>();
    if (json.is_string()) {
        const auto& text = json.get_ref<const std::string&>();
        if (text == kNaN) return std::nan("");
        if (text == kInfinity) return HUGE_VAL;
        if (text == kNegativeInfinity) return -HUGE_VAL;
        // A numeric string such as "1.5" ends up here too. The text is cut to 40 characters to
        // keep the message short.
        throw System::FormatException("expected a number, found the string \"" + text.substr(0, 40) + "\"");
    }
    throw System::FormatException("expected a number, found " + DescribeJsonKind(json));
}

float ReadSingle(const SerializedJson& json) {
    // NaN and the infinities pass the range test and convert as they are, while a finite 1e39 is
    // refused.
    const double value = ReadFloat(json);
    // Converting a finite double beyond float's range is undefined behaviour.
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        throw System::FormatException("the number " + std::to_string(value) + " is out of range for a float");
    return static_cast<float>(value);
}

int64_t ReadInteger(const SerializedJson& json, int64_t min, int64_t max) {
    int64_t value = 0;
    bool inRange = true;
    // This test must come first, because is_number_integer is also true for unsigned values, and
    // one above INT64_MAX would not fit in the signed result.
    if (json.is_number_unsigned()) {
        const uint64_t raw = json.get<uint64_t>();
        inRange = raw <= static_cast<uint64_t>(INT64_MAX);
        value = inRange ? static_cast<int64_t>(raw) : 0;
    } else if (json.is_number_integer()) {
        value = json.get<int64_t>();
    } else if (json.is_number_float()) {
        const double raw = json.get<double>();
        // An integral float is accepted: 3.0 reads as 3, while 3.5 is refused.
        if (!std::isfinite(raw) || raw != std::trunc(raw))
            throw System::FormatException("expected an integer, found " + json.dump());
        // 1e300 has no fraction and passes the test above, so it is stopped here before the cast
        // and reported as out of range.
        inRange = std::fabs(raw) <= kExactIntegerLimit;
        value = inRange ? static_cast<int64_t>(raw) : 0;
    } else {
        throw System::FormatException("expected an integer, found " + DescribeJsonKind(json));
    }
    if (!inRange || value < min || value > max)
        throw System::FormatException("the integer " + json.dump() + " is outside " + std::to_string(min) + ".." +
                                      std::to_string(max));
    return value;
}

bool ReadBool(const SerializedJson& json) {
    if (!json.is_boolean()) throw System::FormatException("expected true or false, found " + DescribeJsonKind(json));
    return json.get<bool>();
}

std::string ReadString(const SerializedJson& json) {
    if (!json.is_string()) throw System::FormatException("expected a string, found " + DescribeJsonKind(json));
    return json.get<std::string>();
}

// Checks the length but not the elements, and returns its argument so the call can be used inline.
const SerializedJson& RequireArray(const SerializedJson& json, size_t count, const char* what) {
    if (!json.is_array() || json.size() != count)
        throw System::FormatException(std::string("a ") + what + " is an array of " + std::to_string(count) +
                                      " numbers, found " +
                                      (json.is_array() ? std::to_string(json.size()) + " elements"
                                                       : DescribeJsonKind(json)));
    return json;
}

SerializedJson WriteReference(const Object* object, const AssetType& declaredType, FieldWriteContext& context) {
    if (!object) return nullptr;
    // A local id takes precedence over an asset index, and 0 means the object has none.
    if (const int64_t id = context.LocalIdOf(*object); id != 0) return SerializedJson{{kLocalKey, id}};
    const int64_t index = context.AssetIndexOf(*object, declaredType);
    // An object that is neither local nor a known asset is stored as null.
    if (index < 0) return nullptr;
    return SerializedJson{{kAssetKey, index}};
}

StoredReference ReadReference(const SerializedJson& json, const FieldReadContext& context) {
    StoredReference stored;
    if (json.is_null()) return stored;
    // Exactly one key is allowed, so an object with both "ref" and "asset" is refused.
    if (!json.is_object() || json.size() != 1)
        throw System::FormatException("a reference is null, {\"ref\": id} or {\"asset\": index}, found " +
                                      (json.is_object() ? json.dump().substr(0, 80) : DescribeJsonKind(json)));
    if (auto local = json.find(kLocalKey); local != json.end()) {
        // Ids start at 1, since a localId of 0 marks an empty reference in ResolveReference.
        stored.localId = ReadInteger(*local, 1, INT64_MAX);
        if (!context.HasLocalId(stored.localId))
            throw System::FormatException("the reference to id " + std::to_string(stored.localId) +
                                          " names nothing in this prefab");
        return stored;
    }
    if (auto asset = json.find(kAssetKey); asset != json.end()) {
        stored.isAsset = true;
        stored.asset = context.AssetAt(ReadInteger(*asset, 0, INT64_MAX));
        return stored;
    }
    throw System::FormatException("a reference is null, {\"ref\": id} or {\"asset\": index}, found " +
                                  json.dump().substr(0, 80));
}

Ref<Object> ResolveReference(const StoredReference& stored, const FieldApplyContext& context,
                             const AssetType& declaredType) {
    Ref<Object> target;
    if (stored.isAsset) {
        target = stored.asset;
    } else if (stored.localId != 0) {
        target = context.Local(stored.localId);
    }
    // A missing target yields an empty reference without an error; only a live object of the wrong
    // type throws.
    Object* object = target.TryGet();
    if (object && !declaredType.IsInstance(object))
        throw System::FormatException("it refers to " + object->ToString() + ", which is not a " + declaredType.name());
    return object ? target : Ref<Object>();
}

} // namespace KilnEngine::detail
