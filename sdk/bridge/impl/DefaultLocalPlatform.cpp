/*
 * Carries out calls the native side makes on registered program objects. Invoke resolves the id
 * through the reference manager, picks an operation with the help of the storage, converts the
 * arguments, runs the operation and converts its result back. The three parts it uses are set by
 * OnProvide's completion, which must have run before the first call.
 */
#include "sdk/bridge/impl/DefaultLocalPlatform.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/api/ICrossContext.h"
#include "sdk/bridge/types/TypeOf.h"

#include <exception>
#include <vector>

namespace Wendal::Cross::Impl {

namespace {

using Api::Boxed;
using Api::MethodInfo;
using Api::Type;

constexpr const char* CallName = "call";
// A callable's own operation in its dispatch table.
constexpr const char* CallableOperation = "Invoke";

// The object's operation of that name; null when there is none.
const MethodInfo* Lookup(Type type, const Boxed& obj, std::string_view name) {
    // Checked even though the search reads only the type, so that a null object fails here and not
    // inside the operation.
    if (obj.IsNull()) throw System::NullReferenceException("Object reference not set to an instance of an object.");
    const MethodInfo* found = nullptr;
    // The scan goes on after a match so that a second operation of the same name is reported as
    // ambiguous instead of the first being taken.
    for (const MethodInfo& method : type->Methods()) {
        if (method.Name != name) continue;
        if (found != nullptr) throw System::InvalidOperationException("Ambiguous match found for '" + std::string(name) + "'.");
        found = &method;
    }
    return found;
}

std::string MissingText(Type type, std::string_view funcName) {
    return "Type: " + type->FullName() + ", Method:" + std::string(funcName) + " expected";
}

// Only failures thrown by the search are wrapped. A name that is merely not found still comes back
// as null, and Invoke reports it.
const MethodInfo* LookupWrapped(Type type, const Boxed& obj, std::string_view name) {
    try {
        return Lookup(type, obj, name);
    } catch (...) {
        std::throw_with_nested(System::MissingMethodException(MissingText(type, name)));
    }
}

} // namespace

Api::InvokeResult DefaultLocalPlatform::Invoke(int64_t objRef, const std::string& funcName,
                                               const Api::ArgStrings& argStrings) {
    auto [type, obj] = ReferenceManager->Get(objRef);
    std::shared_ptr<const Export::ProxyTypeData> data = ProxyTypeStorage->GetProxyTypeData(type);

    const MethodInfo* method = nullptr;
    if (data) {
        const auto* aliases = data->MethodAliasDict.get();
        // The alias table may be absent. The empty iterator is then only a placeholder, and the
        // test below checks aliases before it compares.
        auto alias = aliases ? aliases->find(funcName) : Export::MethodAliasDict::const_iterator{};
        if (aliases && alias != aliases->end()) {
            // Not wrapped, unlike the search by plain name: a null object or an ambiguous target
            // leaves here as the original exception.
            method = Lookup(type, obj, alias->second);
        } else {
            method = LookupWrapped(type, obj, funcName);
        }
    } else if (type == Api::TypeOf<Api::GeneralCallable>() && funcName == CallName) {
        if (obj.IsNull()) throw System::NullReferenceException("Object reference not set to an instance of an object.");
        // Searches the callable's own type, because the general callable type it was registered
        // under does not tell its parameters.
        method = Lookup(obj.GetType(), obj, CallableOperation);
    } else {
        method = LookupWrapped(type, obj, funcName);
    }
    if (method == nullptr) throw System::MissingMethodException(MissingText(type, funcName));

    // Too few strings are refused before any is converted, while surplus ones are ignored: for two
    // parameters, one string throws and three strings use the first two.
    if (argStrings.size() < method->Parameters.size()) {
        throw System::ArgumentOutOfRangeException("Index was out of range: " + funcName + " takes " +
                                                  std::to_string(method->Parameters.size()) + " arguments, got " +
                                                  std::to_string(argStrings.size()));
    }
    std::vector<Boxed> arguments;
    arguments.reserve(method->Parameters.size());
    for (size_t i = 0; i < method->Parameters.size(); ++i) {
        arguments.push_back(Converter->StringToValue(method->Parameters[i], argStrings[i]));
    }
    Boxed result = method->Invoke(obj, arguments);
    // A null return type marks an operation without a result, so nothing is converted and both
    // halves of the answer stay empty.
    if (method->ReturnType == nullptr) return {std::nullopt, std::nullopt};
    return {Converter->ValueToString(method->ReturnType, result), std::nullopt};
}

void DefaultLocalPlatform::UnRef(int64_t objRef) { ReferenceManager->UnRef(objRef); }

std::function<void()> DefaultLocalPlatform::OnProvide(const std::shared_ptr<Api::ICrossContext>& context) {
    context->SetLocalPlatform(shared_from_this());
    std::weak_ptr<Api::ICrossContext> weak = context;
    return [this, weak] {
        std::shared_ptr<Api::ICrossContext> live = weak.lock();
        if (!live) return;
        // The dispatcher keeps these parts alive itself but takes no pointer to the context, which
        // owns it; that would form a cycle.
        Converter = live->Converter();
        ReferenceManager = live->ReferenceManager();
        ProxyTypeStorage = live->Storage();
    };
}

} // namespace Wendal::Cross::Impl
