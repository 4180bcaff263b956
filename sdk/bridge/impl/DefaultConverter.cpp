/*
 * Turns values into bridge strings and received strings back into values. In both directions a
 * conversion table is asked first, and what has no entry is then sorted by the kind of its type.
 * Outgoing callables and interfaces pass through the reference manager, while incoming interfaces
 * pass through the proxy-type storage and MakeProxy, which also gives the proxy its context. The
 * reference manager, storage and context are empty until the completion returned by OnProvide has
 * run.
 */
#include "sdk/bridge/impl/DefaultConverter.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/base/Number.h"
#include "kiln/base/Utf.h"
#include "sdk/bridge/api/GlobalDefine.h"
#include "sdk/bridge/api/ICrossContext.h"
#include "sdk/bridge/bean/RefObject.h"
#include "sdk/bridge/export/ProxyTypeStorageExtension.h"
#include "sdk/bridge/impl/ProxyClassType.h"
#include "sdk/bridge/types/TypeOf.h"

#include <algorithm>

namespace Wendal::Cross::Impl {

namespace {

using Api::TypeOf;

// GetRemotePresetObject feeds this to MakeProxy as if the native side had sent it, so the preset
// proxy is decoded by the same path as the others.
constexpr const char* PresetText = "{\"__ref\":-1}";

// A linear search in table order. The pointer leads into the table itself, so it holds only until
// the table next grows; null means there is no entry.
template <class Dic>
const typename Dic::value_type::second_type* Find(const Dic& dic, Type type) {
    for (const auto& [key, convert] : dic) {
        if (key == type) return &convert;
    }
    return nullptr;
}

// Refuses a key that is already in the table, and also one that appears twice within entries,
// because each entry is added before the next is checked. Entries ahead of the duplicate stay in
// the table when this throws.
template <class Dic>
void Append(Dic& dic, const Dic& entries) {
    for (const auto& entry : entries) {
        if (Find(dic, entry.first) != nullptr) {
            throw System::ArgumentException("An item with the same key has already been added. Key: " +
                                            entry.first->FullName());
        }
        dic.push_back(entry);
    }
}

// The member path of a mapper failure ("UserInfo.uid: expected ..."), without what it says of the value.
std::string PathOf(const std::string& message) {
    // Keeps what stands before the first colon and space: "UserInfo.uid: expected ..." gives
    // "UserInfo.uid". A message without that separator gives "$", the root. The rest is dropped
    // because it may quote the received value.
    size_t colon = message.find(": ");
    return colon == std::string::npos ? std::string("$") : message.substr(0, colon);
}

// Received strings are JSON text, quotes included: "abc" in quotes gives abc, and null gives an
// empty optional. Bare abc is not JSON and is refused by ParseReceived.
Boxed ReadString(Type, const std::string& text) {
    nlohmann::ordered_json json = ParseReceived(text, TypeOf<std::optional<std::string>>());
    if (json.is_null()) return Boxed::Of<std::optional<std::string>>(std::nullopt);
    if (json.is_string()) return Boxed::Of<std::optional<std::string>>(json.get<std::string>());
    // Not a string: whoever reads it as one fails the cast.
    return Boxed::Of<nlohmann::ordered_json>(std::move(json));
}

// The number and bool entries parse the raw text directly instead of going through the JSON
// reader, so their failures come from the System parsers and do not carry this converter's
// message.
Api::FromNativeConvertDic BuiltInFromNative() {
    return {
        {TypeOf<int32_t>(), [](Type, const std::string& text) { return Boxed::Of<int32_t>(System::ParseInt32(text)); }},
        {TypeOf<float>(), [](Type, const std::string& text) { return Boxed::Of<float>(System::ParseFloat(text)); }},
        {TypeOf<double>(), [](Type, const std::string& text) { return Boxed::Of<double>(System::ParseDouble(text)); }},
        {TypeOf<bool>(), [](Type, const std::string& text) { return Boxed::Of<bool>(System::ParseBool(text)); }},
        {TypeOf<char16_t>(),
         [](Type, const std::string& text) {
             // A char arrives as a decimal number and keeps its low 16 bits: 65 gives 'A', and
             // 65601 (0x10041) gives 'A' as well.
             return Boxed::Of<char16_t>(static_cast<char16_t>(static_cast<uint32_t>(System::ParseInt32(text)) & 0xFFFFu));
         }},
        {TypeOf<std::optional<std::string>>(), &ReadString},
    };
}

// There is no string entry here, so unless the adapter adds one a string goes on to the later
// steps of ValueToString. A char is sent as its UTF-8 text, not as a number.
Api::ToNativeConvertDic BuiltInToNative() {
    return {
        {TypeOf<int32_t>(), [](Type, const Boxed& value) { return System::ToString(value.As<int32_t>()); }},
        {TypeOf<bool>(), [](Type, const Boxed& value) { return System::ToString(value.As<bool>()); }},
        {TypeOf<float>(), [](Type, const Boxed& value) { return System::ToString(value.As<float>()); }},
        {TypeOf<double>(), [](Type, const Boxed& value) { return System::ToString(value.As<double>()); }},
        {TypeOf<char16_t>(),
         [](Type, const Boxed& value) { return System::Text::Utf16ToUtf8(std::u16string(1, value.As<char16_t>())); }},
    };
}

} // namespace

// Replaces the parser's exception with one that carries only the type name and the byte position,
// which keeps the received text out of the message.
nlohmann::ordered_json ParseReceived(std::string_view text, Type type) {
    try {
        return System::Json::ParseValue(text);
    } catch (const System::Json::JsonParseException& e) {
        throw System::FormatException("[WENDAL.CROSS]DefaultConverter.StringToValue, the text received for " +
                                      type->FullName() + " is not JSON (byte " + std::to_string(e.BytePosition()) +
                                      ")");
    }
}

// The parse stands outside the try, so a syntax error keeps the byte position ParseReceived gave
// it. Only a mismatch between valid JSON and the type is reworded, down to its member path.
Boxed DecodeReceived(std::string_view text, Type type) {
    nlohmann::ordered_json json = ParseReceived(text, type);
    try {
        return type->FromJson(json);
    } catch (const System::FormatException& e) {
        throw System::FormatException("[WENDAL.CROSS]DefaultConverter.StringToValue, the text received for " +
                                      type->FullName() + " does not fit at " + PathOf(e.Message()));
    }
}

DefaultConverter::DefaultConverter()
    : _toNativeForceTransformerDict(BuiltInToNative()), _fromNativeForceTransformerDict(BuiltInFromNative()) {}

// The two tables are filled one after the other. If a duplicate stops the first, the second is not
// touched, and what was already added is not taken back.
void DefaultConverter::SetTypeConvert(const std::optional<Api::FromNativeConvertDic>& fromRemoteConvertDic,
                                      const std::optional<Api::ToNativeConvertDic>& toRemoteConvertDic) {
    if (fromRemoteConvertDic && !fromRemoteConvertDic->empty()) Append(_fromNativeForceTransformerDict, *fromRemoteConvertDic);
    if (toRemoteConvertDic && !toRemoteConvertDic->empty()) Append(_toNativeForceTransformerDict, *toRemoteConvertDic);
}

// The object is held by the registry from here on, under the new id. The returned JSON carries
// that id, which the native side later uses to call the object or release it.
std::string DefaultConverter::RegisterReference(Type registeredAs, const Boxed& value) {
    if (!ReferenceManager) throw System::InvalidOperationException("[WENDAL.CROSS]DefaultConverter has no ReferenceManager");
    int64_t id = ReferenceManager->Ref(registeredAs, value);
    return Bean::RefObject::Engine(id).ToJson();
}

// The order of the tests decides the result: the table wins over the callable test, which wins
// over the interface test, with plain JSON last. A generic type is looked up by its open
// definition, so one entry serves all its instantiations, and the converter still receives the
// closed type to tell them apart.
std::string DefaultConverter::ValueToString(Type type, const Boxed& value) {
    if (type == nullptr) throw System::InvalidOperationException("type can not be null!");
    if (type->IsGenericType()) {
        if (const Api::ToNativeConvert* convert = Find(_toNativeForceTransformerDict, type->GetGenericTypeDefinition())) {
            return (*convert)(type, value);
        }
    } else if (const Api::ToNativeConvert* convert = Find(_toNativeForceTransformerDict, type)) {
        return (*convert)(type, value);
    }
    // A callable goes to the native side as a reference it calls with "call";
    // a generic one without an entry too, rather than as meaningless JSON.
    if (type->IsCallable()) return RegisterReference(TypeOf<Api::GeneralCallable>(), value);
    // This comes before the null test, so a null interface value is registered and sent as a
    // reference too, not as "null".
    if (type->IsInterface()) return RegisterReference(type, value);
    if (value.IsNull()) return "null";
    return System::Json::SerializeValue(type->ToJson(value));
}

// Missing text and the text null are different cases: the first gives the type's default value
// without any parsing, the second goes through the conversion like other text.
Boxed DefaultConverter::StringToValue(Type type, const std::optional<std::string>& retStr) {
    if (type == nullptr) throw System::InvalidOperationException("type can not be null!");
    if (!retStr) return type->DefaultValue();
    Type key = type->IsGenericType() ? type->GetGenericTypeDefinition() : type;
    if (const Api::FromNativeConvert* convert = Find(_fromNativeForceTransformerDict, key)) {
        return (*convert)(type, *retStr);
    }
    if (!type->IsInterface()) return DecodeReceived(*retStr, type);

    Type proxyClass = Export::ProxyTypeStorageExtension::GetType(ProxyTypeStorage, type);
    if (proxyClass == nullptr) {
        throw System::InvalidOperationException("[WENDAL.CROSS]ProxyTypeStorage.GetType(type) == null!(type:" +
                                                type->FullName() + ", retStr:" + *retStr + ")");
    }
    return MakeProxy(type, proxyClass, *retStr);
}

// Decodes the reference as the proxy class, then checks that the result is a remote proxy before
// it gets a context. The value returned is still boxed as the proxy class, not as the interface.
Boxed DefaultConverter::MakeProxy(Type type, Type proxyClass, const std::string& text) {
    Boxed proxy = DecodeReceived(text, proxyClass);
    Type remoteType = TypeOf<std::shared_ptr<Api::IRemoteProxy>>();
    std::shared_ptr<Api::IRemoteProxy> remote;
    // The text null can decode to a null proxy. It skips the cast and is refused below, together
    // with a cast that yields an empty pointer.
    if (!proxy.IsNull()) {
        Boxed cast = proxy.GetType()->CastTo(proxy, remoteType);
        if (cast.IsNull()) {
            throw System::InvalidCastException("Unable to cast object of type '" + proxyClass->FullName() +
                                               "' to type '" + remoteType->FullName() + "'.");
        }
        remote = cast.As<std::shared_ptr<Api::IRemoteProxy>>();
    }
    if (!remote) {
        throw System::InvalidOperationException("[WENDAL.CROSS]proxyInstance == null!(type:" + type->FullName() +
                                                ", retStr:" + text + ")");
    }
    // The lock fails once the context has been destroyed, and also before OnProvide's completion
    // has set it.
    std::shared_ptr<Api::ICrossContext> context = CrossContext.lock();
    if (!context) throw System::InvalidOperationException("[WENDAL.CROSS]DefaultConverter, the bridge context is gone");
    // Attached last, after the checks above, because a proxy that has a context sends a release
    // when it is destroyed.
    remote->SetCrossContext(std::move(context));
    return proxy;
}

Boxed DefaultConverter::GetRemotePresetObject(Type type) {
    Type proxyClass = Export::ProxyTypeStorageExtension::GetType(ProxyTypeStorage, type);
    if (proxyClass == nullptr) {
        throw System::InvalidOperationException("[WENDAL.CROSS]ProxyTypeStorage.GetType(type) == null!(type:" +
                                                type->FullName() + ", retStr:" + PresetText + ")");
    }
    // Checked before the proxy exists: a refused proxy with a context would
    // release the native service manager when it goes.
    if (!proxyClass->IsAssignableTo(type)) {
        throw System::InvalidCastException("Unable to cast object of type '" + proxyClass->FullName() + "' to type '" +
                                           type->FullName() + "'.");
    }
    return MakeProxy(type, proxyClass, PresetText);
}

// Installs the converter at once but reads the other parts only in the returned completion, since
// the reference manager and the storage are made after it.
std::function<void()> DefaultConverter::OnProvide(const std::shared_ptr<Api::ICrossContext>& context) {
    context->SetConverter(shared_from_this());
    std::weak_ptr<Api::ICrossContext> weak = context;
    // The completion captures the context weakly, so holding it does not keep the context alive.
    // It captures this bare, so it must run while the converter still exists.
    return [this, weak] {
        std::shared_ptr<Api::ICrossContext> live = weak.lock();
        if (!live) return;
        ReferenceManager = live->ReferenceManager();
        ProxyTypeStorage = live->Storage();
        CrossContext = live;
    };
}

} // namespace Wendal::Cross::Impl
