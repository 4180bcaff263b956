#pragma once
// How the simulated native side reads what the program sends and writes
// what it answers, by declared type.
//
// Reading is strict, in the forms the program writes: int as plain decimal,
// long as a JSON integer, float and double as invariant numbers, bool as
// "True" or "False", char as the character, strings and records as JSON,
// listeners and callbacks as {"__ref":n,"__type":"engine"} (held, and called
// back through queued messages). Anything else is a fault: a NativeEx with
// the SDK's error JSON that names the argument's position and type, never
// its text.
//
// Writing follows the bridge's answers: numbers as text, booleans as
// "true"/"false", a character as its code number, strings and records as
// JSON; awaitables, callables, handles and other interface values become new
// native objects sent as {"__ref":n,"__type":"remotePlatform"}; an error as
// its error JSON.

#include "sdk/bridge/simulated/SimulatedNativeSdk.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Wendal::Platform::Simulated {

class SimulatedNativeSdk::Codec {
public:
    explicit Codec(std::shared_ptr<SimulatedNativeSdk> sdk) : m_Sdk(std::move(sdk)) {}

    Cross::Api::Boxed Decode(Cross::Api::Type type, const std::optional<std::string>& text, std::string_view where) const;
    // A program object's reference, held from now on.
    int64_t DecodeProgramRef(const std::optional<std::string>& text, std::string_view where) const;
    std::optional<std::string> Encode(Cross::Api::Type type, const Cross::Api::Boxed& value) const;
    // Each value by its own type (what an erased receiver is given).
    Cross::Api::ArgStrings EncodeAll(std::span<const Cross::Api::Boxed> values) const;

    // The error element of an exception; codes of the native side's own faults.
    static std::string ErrorJson(const std::exception_ptr& error);
    [[noreturn]] static void Fault(int32_t code, const std::string& message);
    static constexpr int32_t UnknownMethod = 2199998;  // service_undefined
    static constexpr int32_t MalformedCall = 2199997;  // native_bridge_undefined
    static constexpr int32_t UnknownObject = 2199995;  // engine_proxy_not_found
    static constexpr int32_t FailedCall = 2199999;     // unknown_error

private:
    std::shared_ptr<SimulatedNativeSdk> m_Sdk;
};

} // namespace Wendal::Platform::Simulated
