#pragma once
// FieldCodec<V>: how a field value of type V looks in prefab JSON. Each codec
// has
//   using Stored = ...;                                     // what a loaded prefab keeps
//   static SerializedJson Write(const V&, FieldWriteContext&);
//   static Stored Read(const SerializedJson&, const FieldReadContext&); // FormatException on bad JSON
//   static V Apply(const Stored&, const FieldApplyContext&);
// and, for values holding references, static V Remap(const V&, const ObjectRemap&)
// and static const AssetType* ReferencedType() (the declared asset type).
//
// Shapes: bool, integers and enums (by number) and strings as themselves;
// floats as numbers, or "NaN", "Infinity", "-Infinity"; Vector2/3/4,
// Quaternion, Color, Rect as arrays of floats ([x, y, width, height] for
// Rect); Color32 as four 0..255 integers; std::vector<V> as an array;
// Ref<U> as null, {"ref": id} for an object or component of the same prefab,
// or {"asset": index} into the prefab's asset table.
//
// Specialize FieldCodec for a value type of your own to make it a field.

#include "kiln/base/Exceptions.h"
#include "kiln/engine/ObjectRemap.h"
#include "kiln/engine/assets/AssetType.h"
#include "kiln/engine/assets/SerializedField.h"
#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/Quaternion.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace KilnEngine {

template <class V>
struct FieldCodec;

// A reference as a loaded prefab keeps it.
struct StoredReference {
    int64_t localId = 0; // an object or component of the prefab; 0 for none
    bool isAsset = false;
    Ref<Object> asset;   // resolved at load; may have died since
};

namespace detail {

// "a string", "an array", ... for messages.
std::string DescribeJsonKind(const SerializedJson& json);
SerializedJson WriteFloat(double value);
// A number or one of the non-finite names.
double ReadFloat(const SerializedJson& json);
float ReadSingle(const SerializedJson& json);
// An integer (or an integral float) in [min, max].
int64_t ReadInteger(const SerializedJson& json, int64_t min, int64_t max);
bool ReadBool(const SerializedJson& json);
std::string ReadString(const SerializedJson& json);
// `json` must be an array of exactly `count` elements.
const SerializedJson& RequireArray(const SerializedJson& json, size_t count, const char* what);

SerializedJson WriteReference(const Object* object, const AssetType& declaredType, FieldWriteContext& context);
StoredReference ReadReference(const SerializedJson& json, const FieldReadContext& context);
// The referenced object, checked against the declared type with `isInstance`;
// FormatException when it is alive but of another type.
Ref<Object> ResolveReference(const StoredReference& stored, const FieldApplyContext& context,
                             const AssetType& declaredType);

template <size_t N>
std::array<float, N> ReadFloats(const SerializedJson& json, const char* what) {
    const SerializedJson& array = RequireArray(json, N, what);
    std::array<float, N> values{};
    for (size_t i = 0; i < N; ++i) values[i] = ReadSingle(array[i]);
    return values;
}

template <class V>
concept HasRemap = requires(const V& value, const ObjectRemap& remap) {
    { FieldCodec<V>::Remap(value, remap) } -> std::convertible_to<V>;
};

template <class V>
concept HasReferencedType = requires {
    { FieldCodec<V>::ReferencedType() } -> std::convertible_to<const AssetType*>;
};

// Plain values keep what was read.
template <class V>
struct PlainCodec {
    using Stored = V;
    static V Apply(const Stored& stored, const FieldApplyContext&) { return stored; }
};

} // namespace detail

template <>
struct FieldCodec<bool> : detail::PlainCodec<bool> {
    static SerializedJson Write(bool value, FieldWriteContext&) { return value; }
    static bool Read(const SerializedJson& json, const FieldReadContext&) { return detail::ReadBool(json); }
};

template <class V>
    requires(std::is_integral_v<V> && !std::is_same_v<V, bool>)
struct FieldCodec<V> : detail::PlainCodec<V> {
    static SerializedJson Write(V value, FieldWriteContext&) { return value; }
    static V Read(const SerializedJson& json, const FieldReadContext&) {
        constexpr int64_t kMin = static_cast<int64_t>(std::numeric_limits<V>::min());
        // Unsigned 64-bit values above the signed range are refused.
        constexpr int64_t kMax = std::numeric_limits<V>::max() > static_cast<uint64_t>(INT64_MAX)
                                     ? INT64_MAX
                                     : static_cast<int64_t>(std::numeric_limits<V>::max());
        return static_cast<V>(detail::ReadInteger(json, kMin, kMax));
    }
};

template <class V>
    requires std::is_floating_point_v<V>
struct FieldCodec<V> : detail::PlainCodec<V> {
    static SerializedJson Write(V value, FieldWriteContext&) { return detail::WriteFloat(value); }
    static V Read(const SerializedJson& json, const FieldReadContext&) {
        if constexpr (std::is_same_v<V, float>) {
            return detail::ReadSingle(json);
        } else {
            return static_cast<V>(detail::ReadFloat(json));
        }
    }
};

template <class V>
    requires std::is_enum_v<V>
struct FieldCodec<V> : detail::PlainCodec<V> {
    using Underlying = std::underlying_type_t<V>;
    static SerializedJson Write(V value, FieldWriteContext& context) {
        return FieldCodec<Underlying>::Write(static_cast<Underlying>(value), context);
    }
    static V Read(const SerializedJson& json, const FieldReadContext& context) {
        return static_cast<V>(FieldCodec<Underlying>::Read(json, context));
    }
};

template <>
struct FieldCodec<std::string> : detail::PlainCodec<std::string> {
    static SerializedJson Write(const std::string& value, FieldWriteContext&) { return value; }
    static std::string Read(const SerializedJson& json, const FieldReadContext&) { return detail::ReadString(json); }
};

template <>
struct FieldCodec<Vector2> : detail::PlainCodec<Vector2> {
    static SerializedJson Write(const Vector2& v, FieldWriteContext&) {
        return SerializedJson::array({detail::WriteFloat(v.x), detail::WriteFloat(v.y)});
    }
    static Vector2 Read(const SerializedJson& json, const FieldReadContext&) {
        const auto f = detail::ReadFloats<2>(json, "Vector2");
        return {f[0], f[1]};
    }
};

template <>
struct FieldCodec<Vector3> : detail::PlainCodec<Vector3> {
    static SerializedJson Write(const Vector3& v, FieldWriteContext&) {
        return SerializedJson::array({detail::WriteFloat(v.x), detail::WriteFloat(v.y), detail::WriteFloat(v.z)});
    }
    static Vector3 Read(const SerializedJson& json, const FieldReadContext&) {
        const auto f = detail::ReadFloats<3>(json, "Vector3");
        return {f[0], f[1], f[2]};
    }
};

template <>
struct FieldCodec<Vector4> : detail::PlainCodec<Vector4> {
    static SerializedJson Write(const Vector4& v, FieldWriteContext&) {
        return SerializedJson::array(
            {detail::WriteFloat(v.x), detail::WriteFloat(v.y), detail::WriteFloat(v.z), detail::WriteFloat(v.w)});
    }
    static Vector4 Read(const SerializedJson& json, const FieldReadContext&) {
        const auto f = detail::ReadFloats<4>(json, "Vector4");
        return {f[0], f[1], f[2], f[3]};
    }
};

template <>
struct FieldCodec<Quaternion> : detail::PlainCodec<Quaternion> {
    static SerializedJson Write(const Quaternion& q, FieldWriteContext&) {
        return SerializedJson::array(
            {detail::WriteFloat(q.x), detail::WriteFloat(q.y), detail::WriteFloat(q.z), detail::WriteFloat(q.w)});
    }
    static Quaternion Read(const SerializedJson& json, const FieldReadContext&) {
        const auto f = detail::ReadFloats<4>(json, "Quaternion");
        return {f[0], f[1], f[2], f[3]};
    }
};

template <>
struct FieldCodec<Color> : detail::PlainCodec<Color> {
    static SerializedJson Write(const Color& c, FieldWriteContext&) {
        return SerializedJson::array(
            {detail::WriteFloat(c.r), detail::WriteFloat(c.g), detail::WriteFloat(c.b), detail::WriteFloat(c.a)});
    }
    static Color Read(const SerializedJson& json, const FieldReadContext&) {
        const auto f = detail::ReadFloats<4>(json, "Color");
        return {f[0], f[1], f[2], f[3]};
    }
};

template <>
struct FieldCodec<Color32> : detail::PlainCodec<Color32> {
    static SerializedJson Write(const Color32& c, FieldWriteContext&) { return SerializedJson::array({c.r, c.g, c.b, c.a}); }
    static Color32 Read(const SerializedJson& json, const FieldReadContext&) {
        const SerializedJson& array = detail::RequireArray(json, 4, "Color32");
        uint8_t channels[4];
        for (size_t i = 0; i < 4; ++i) channels[i] = static_cast<uint8_t>(detail::ReadInteger(array[i], 0, 255));
        return {channels[0], channels[1], channels[2], channels[3]};
    }
};

template <>
struct FieldCodec<Rect> : detail::PlainCodec<Rect> {
    static SerializedJson Write(const Rect& r, FieldWriteContext&) {
        return SerializedJson::array({detail::WriteFloat(r.x), detail::WriteFloat(r.y), detail::WriteFloat(r.width),
                                      detail::WriteFloat(r.height)});
    }
    static Rect Read(const SerializedJson& json, const FieldReadContext&) {
        const auto f = detail::ReadFloats<4>(json, "Rect");
        return {f[0], f[1], f[2], f[3]};
    }
};

template <class U>
struct FieldCodec<Ref<U>> {
    static_assert(std::is_base_of_v<Object, U>, "reference fields hold engine objects");
    using Stored = StoredReference;

    static SerializedJson Write(const Ref<U>& value, FieldWriteContext& context) {
        return detail::WriteReference(value.TryGet(), AssetType::Of<U>(), context);
    }
    static Stored Read(const SerializedJson& json, const FieldReadContext& context) {
        return detail::ReadReference(json, context);
    }
    static Ref<U> Apply(const Stored& stored, const FieldApplyContext& context) {
        return detail::ResolveReference(stored, context, AssetType::Of<U>()).template Cast<U>();
    }
    static Ref<U> Remap(const Ref<U>& value, const ObjectRemap& remap) { return remap(value); }
    static const AssetType* ReferencedType() { return &AssetType::Of<U>(); }
};

template <class V>
struct FieldCodec<std::vector<V>> {
    using Element = FieldCodec<V>;
    using Stored = std::vector<typename Element::Stored>;

    static SerializedJson Write(const std::vector<V>& values, FieldWriteContext& context) {
        SerializedJson array = SerializedJson::array();
        for (const V& value : values) array.push_back(Element::Write(value, context));
        return array;
    }
    static Stored Read(const SerializedJson& json, const FieldReadContext& context) {
        if (!json.is_array())
            throw System::FormatException("expected an array, found " + detail::DescribeJsonKind(json));
        Stored stored;
        stored.reserve(json.size());
        for (const SerializedJson& element : json) stored.push_back(Element::Read(element, context));
        return stored;
    }
    static std::vector<V> Apply(const Stored& stored, const FieldApplyContext& context) {
        std::vector<V> values;
        values.reserve(stored.size());
        for (const auto& element : stored) values.push_back(Element::Apply(element, context));
        return values;
    }
    static std::vector<V> Remap(const std::vector<V>& values, const ObjectRemap& remap)
        requires detail::HasRemap<V>
    {
        std::vector<V> out;
        out.reserve(values.size());
        for (const V& value : values) out.push_back(Element::Remap(value, remap));
        return out;
    }
    static const AssetType* ReferencedType()
        requires requires { Element::ReferencedType(); }
    {
        return Element::ReferencedType();
    }
};

} // namespace KilnEngine
