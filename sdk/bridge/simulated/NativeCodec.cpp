/*
 * Translates between the bridge's strings and boxed C++ values, choosing the form from a type
 * descriptor. Decode turns incoming text into a value or throws through Fault, while Encode turns
 * results into text and registers a new native object where a value can only travel by reference.
 * A program reference passes through DecodeProgramRef, which marks it held in the SDK, and is then
 * wrapped in a receiver whose calls come back through EncodeAll and the SDK's message queue. The
 * two directions use different forms for some types, so encoded text can't in general be fed back
 * to Decode.
 */
#include "sdk/bridge/simulated/NativeCodec.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Guid.h"
#include "kiln/base/Json.h"
#include "kiln/base/Number.h"
#include "kiln/base/Utf.h"
#include "sdk/bridge/api/GlobalDefine.h"
#include "sdk/bridge/simulated/NativeObject.h"
#include "sdk/bridge/simulated/NativeSkeleton.h"
#include "sdk/core/CrossBool.h"
#include "sdk/core/NativeEx.h"

#include <algorithm>
#include <cctype>

namespace Wendal::Platform::Simulated {

namespace {

using Cross::Api::Boxed;
using Cross::Api::DefinitionOf;
using Cross::Api::Type;
using Cross::Api::TypeOf;

constexpr const char* CallName = "call";

// A program listener or callback held by the native side: each call is a queued message.
class ProgramReceiver : public Cross::Api::IErasedReceiver {
public:
    ProgramReceiver(std::weak_ptr<SimulatedNativeSdk> sdk, int64_t ref, bool callable)
        : m_Sdk(std::move(sdk)), m_Ref(ref), m_Callable(callable) {}

    // Nothing waits for the program: the call is queued and an empty value is returned at once, so
    // a result of the program's callback doesn't reach the native caller.
    Boxed Receive(std::string_view operation, std::span<const Boxed> arguments) override {
        std::shared_ptr<SimulatedNativeSdk> sdk = m_Sdk.lock();
        // The receiver holds the SDK weakly, so an implementation that keeps a listener doesn't
        // keep the SDK alive. Calls made after the SDK is gone are dropped.
        if (!sdk) return {};
        Cross::Api::ArgStrings params = SimulatedNativeSdk::Codec(sdk).EncodeAll(arguments);
        // A callable is addressed by one fixed name whatever its operation is called, while a
        // listener needs the operation's name to choose among its methods.
        sdk->QueueCall(m_Ref, m_Callable ? CallName : std::string(operation), std::move(params));
        return {};
    }

private:
    std::weak_ptr<SimulatedNativeSdk> m_Sdk;
    int64_t m_Ref;
    bool m_Callable;
};

// Accepts an optional minus and at least one digit: "-5" passes, while "", "-", "+5" and " 5"
// fail. Range is not checked here but left to the integer parse that follows.
bool IsDecimal(std::string_view text) {
    size_t start = !text.empty() && text.front() == '-' ? 1 : 0;
    return text.size() > start && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                                              [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

bool HasSurroundingSpace(std::string_view text) {
    return !text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) != 0 ||
                             std::isspace(static_cast<unsigned char>(text.back())) != 0);
}

bool IsAwaitable(Type type) {
    return type->GetGenericTypeDefinition() == DefinitionOf<Cross::Api::Definitions::IAwaitable>();
}

// Null means the interface is not a service of the table, which makes Encode leave the object as a
// plain Object.
const NativeSkeleton* SkeletonOf(Type type) {
    for (const NativeSkeleton& skeleton : NativeSkeletons()) {
        if (skeleton.Interface == type) return &skeleton;
    }
    return nullptr;
}

} // namespace

void SimulatedNativeSdk::Codec::Fault(int32_t code, const std::string& message) {
    Brenn::Base::NativeExData data;
    data.Code = code;
    data.Message = message;
    data.TraceId = System::Guid::NewGuid().ToString();
    throw Brenn::Base::NativeEx(data);
}

// A NativeEx keeps its own codes, messages and trace id, so a fault thrown deep in a call reaches
// the program unchanged. Any other exception is reported as FailedCall with a new trace id.
std::string SimulatedNativeSdk::Codec::ErrorJson(const std::exception_ptr& error) {
    Brenn::Base::NativeExData data;
    if (const Brenn::Base::NativeEx* nativeEx = Brenn::Base::AsNativeEx(error)) {
        data.Code = nativeEx->Code;
        data.Message = nativeEx->Message;
        data.SubCode = nativeEx->SubCode;
        data.SubMessage = nativeEx->SubMsg;
        data.TraceId = nativeEx->TraceId;
    } else {
        data.Code = FailedCall;
        try {
            // Rethrowing is the way to get at the type behind an exception_ptr. The catch-all
            // covers thrown values that don't derive from std::exception.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            data.Message = e.what();
        } catch (...) {
            data.Message = "unknown failure";
        }
        data.TraceId = System::Guid::NewGuid().ToString();
    }
    return System::Json::Serialize(data);
}

int64_t SimulatedNativeSdk::Codec::DecodeProgramRef(const std::optional<std::string>& text, std::string_view where) const {
    std::optional<nlohmann::ordered_json> json = text ? System::Json::TryParseValue(*text) : std::nullopt;
    if (!json || !json->is_object()) Fault(MalformedCall, std::string(where) + " is not a program reference");
    auto ref = json->find("__ref");
    auto kind = json->find("__type");
    if (ref == json->end() || !ref->is_number_integer() || kind == json->end() || !kind->is_string() ||
        kind->get<std::string>() != Cross::Api::GlobalDefine::TYPE_ENGINE) {
        Fault(MalformedCall, std::string(where) + " is not a program reference");
    }
    int64_t id = ref->get<int64_t>();
    // Holding comes after all checks, so a malformed reference leaves no trace in the held set.
    m_Sdk->Hold(id);
    return id;
}

Boxed SimulatedNativeSdk::Codec::Decode(Type type, const std::optional<std::string>& text, std::string_view where) const {
    // Fault doesn't return, so code after a call to malformed can rely on the check having passed.
    // The Boxed return type only lets it stand in return and conditional expressions.
    auto malformed = [&]() -> Boxed { Fault(MalformedCall, std::string(where) + " is not a " + type->FullName()); };
    if (!text) malformed();
    const std::string& s = *text;
    if (type == TypeOf<int32_t>()) {
        std::optional<int32_t> value = IsDecimal(s) ? System::TryParseInt32(s) : std::nullopt;
        return value ? Boxed::Of<int32_t>(*value) : malformed();
    }
    if (type == TypeOf<float>() || type == TypeOf<double>()) {
        // Padded text such as " 1.5" is refused before the number parser sees it.
        std::optional<double> value = HasSurroundingSpace(s) ? std::nullopt : System::TryParseDouble(s);
        if (!value) malformed();
        return type == TypeOf<float>() ? Boxed::Of<float>(static_cast<float>(*value)) : Boxed::Of<double>(*value);
    }
    if (type == TypeOf<bool>()) {
        if (s != "True" && s != "False") malformed();
        return Boxed::Of<bool>(s == "True");
    }
    if (type == TypeOf<char16_t>()) {
        // The text must be exactly one UTF-16 unit. An empty string has none and a character
        // beyond U+FFFF has two, so both are refused.
        std::u16string units = System::Text::Utf8ToUtf16(s);
        if (units.size() != 1) malformed();
        return Boxed::Of<char16_t>(units[0]);
    }
    if (type->IsCallable() || type->IsInterface()) {
        // Checked before the reference is decoded, so that a type which can't be implemented
        // doesn't leave the reference held.
        if (!type->CanImplement()) malformed();
        int64_t id = DecodeProgramRef(text, where);
        return type->Implement(std::make_shared<ProgramReceiver>(m_Sdk, id, type->IsCallable()));
    }
    std::optional<nlohmann::ordered_json> json = System::Json::TryParseValue(s);
    if (!json) malformed();
    // A JSON number with a fraction or exponent, such as 5.0, is not an integer to the parser and
    // is refused here, as is the quoted "5".
    if (type == TypeOf<int64_t>() && !json->is_number_integer()) malformed();
    try {
        return type->FromJson(*json);
    } catch (const System::FormatException&) {
        return malformed();
    }
}

// An absent result stands for a void type, a null error or a null reference; other null values are
// sent as the JSON text null. Forms differ from Decode's: true is written "true" but read as
// "True", and 'A' is written "65" but read as "A".
std::optional<std::string> SimulatedNativeSdk::Codec::Encode(Type type, const Boxed& value) const {
    using NativeObject = SimulatedNativeSdk::NativeObject;
    if (type == nullptr) return std::nullopt;
    if (type == TypeOf<int32_t>()) return System::ToString(value.As<int32_t>());
    if (type == TypeOf<int64_t>()) return System::Int64ToString(value.As<int64_t>());
    if (type == TypeOf<float>()) return System::ToString(value.As<float>());
    if (type == TypeOf<double>()) return System::ToString(value.As<double>());
    if (type == TypeOf<bool>()) return value.As<bool>() ? "true" : "false";
    if (type == TypeOf<Brenn::Base::Boxed::CrossBool>()) return value.As<Brenn::Base::Boxed::CrossBool>().Value ? "true" : "false";
    if (type == TypeOf<char16_t>()) return std::to_string(static_cast<uint32_t>(value.As<char16_t>()));
    if (type == TypeOf<std::exception_ptr>()) {
        if (value.IsNull()) return std::nullopt;
        return ErrorJson(value.As<std::exception_ptr>());
    }
    if (type->IsCallable() || type->IsInterface()) {
        if (value.IsNull()) return std::nullopt;
        auto object = std::make_shared<NativeObject>();
        object->ValueType = type;
        object->Value = value;
        // The kind decides which calls the object will answer, so the special cases are tested
        // before the skeleton lookup. An interface that matches none of them keeps the default
        // kind, Object.
        if (type->IsCallable()) {
            object->ObjectKind = NativeObject::Kind::Callable;
        } else if (IsAwaitable(type)) {
            object->ObjectKind = NativeObject::Kind::Awaitable;
        } else if (type == TypeOf<std::shared_ptr<Brenn::Base::Api::IDisposable>>()) {
            object->ObjectKind = NativeObject::Kind::Handle;
        } else if ((object->Skeleton = SkeletonOf(type)) != nullptr) {
            object->ObjectKind = NativeObject::Kind::Service;
        }
        // Each encoding registers another object, so sending the same value twice gives the
        // program two references to release.
        return m_Sdk->Register(std::move(object));
    }
    if (value.IsNull()) return "null";
    return System::Json::SerializeValue(type->ToJson(value));
}

Cross::Api::ArgStrings SimulatedNativeSdk::Codec::EncodeAll(std::span<const Boxed> values) const {
    Cross::Api::ArgStrings strings;
    strings.reserve(values.size());
    for (const Boxed& value : values) strings.push_back(Encode(value.GetType(), value));
    return strings;
}

} // namespace Wendal::Platform::Simulated
