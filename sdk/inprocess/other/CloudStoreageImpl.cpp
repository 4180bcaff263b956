/*
 * Saves, reads and deletes texts by posting a JSON body to the cloud vault through the gateway.
 * The three operations share one path: Send builds the request, turns a gateway failure into a
 * CloudStorageError, checks the answer with Accepted and lets a small reader produce the result.
 * The gateway service is looked up at service start, or on first use when that has not happened.
 */
#include "sdk/inprocess/other/CloudStoreageImpl.h"

#include "kiln/base/Exceptions.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/errors/CloudStorageError.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/inprocess/net/GatewayPath.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Other {

namespace {

using Brenn::Base::Boxed::CrossVoid;
using Json = nlohmann::ordered_json;
using Net::GatewayPath;
using Sverror::CloudStorageError;

// The vault's answer read: a "code" other than 0 (as number or text) is the vault's refusal.
Json Accepted(const Login::Respond& respond) {
    const Json body = System::Json::ParseOrdered(respond && respond->Body ? *respond->Body : std::string());
    if (!body.is_object() || !body.contains("code")) throw System::FormatException("the vault's answer has no code");
    const Json& code = body["code"];
    // Both forms end up as text, so a code of 0 and a code of "0" pass the same comparison.
    const std::string text = code.is_string() ? code.get<std::string>() : code.dump();
    if (text != "0") {
        int32_t number = 0;
        // A number 1204 is taken as it is; the text "1204" goes through strtol and gives the same
        // error number.
        if (code.is_number_integer()) number = code.get<int32_t>();
        else if (code.is_string()) number = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
        throw CloudStorageError::SendError(number, body.contains("message") && body["message"].is_string()
                                                       ? std::optional<std::string>(body["message"].get<std::string>())
                                                       : std::nullopt);
    }
    return body;
}

// The reader runs only on a body that Accepted let through, so it need not look at the code again.
template <class T>
Login::AwaitablePtr<T> Send(const std::shared_ptr<Services::IGatewayService>& gateway, const char* httpPath, const Json& body,
                            std::function<T(const Json&)> read) {
    const auto request = Login::UserCentreRequest(GatewayPath::ServicePath::CloudVault, httpPath, body);
    // Mapped before the answer is read, so only a failed exchange gets this general error; a
    // refusal thrown by Accepted keeps the vault's own code and message.
    auto sent = Login::MapError<Login::Respond>(gateway->Distribute(request), [](std::exception_ptr cause) {
        return std::make_exception_ptr(CloudStorageError::Error(cause));
    });
    return Login::Then<T, Login::Respond>(sent, [read](const Login::Respond& respond, const Login::AwaiterPtr<T>& awaiter) {
        awaiter->OnSuccess(read(Accepted(respond)));
    });
}

} // namespace

void CloudStoreageImpl::OnServiceStart() {
    GatewayService = Svmgr::NativeServiceManager::GetService<Services::IGatewayService>(Services::Types::ServiceType::GatewayService,
                                                                                         Services::Types::ImplType::Default);
}

std::shared_ptr<Services::IGatewayService> CloudStoreageImpl::Gateway() {
    // Covers a call made before OnServiceStart; a lookup that found nothing is tried again at the
    // next call.
    if (!GatewayService) OnServiceStart();
    return GatewayService;
}

Login::AwaitablePtr<CrossVoid> CloudStoreageImpl::SaveData(const Text& key, const Text& data) {
    return Send<CrossVoid>(Gateway(), GatewayPath::HttpPath::cloud_put_object,
                           Json{{"key", Login::TextOrNull(key)}, {"object_data", Login::TextOrNull(data)}},
                           [](const Json&) { return CrossVoid{}; });
}

Login::AwaitablePtr<CloudStoreageImpl::Text> CloudStoreageImpl::GetData(const Text& key) {
    return Send<Text>(Gateway(), GatewayPath::HttpPath::cloud_get_object, Json{{"key", Login::TextOrNull(key)}}, [](const Json& body) -> Text {
        const Json& data = body.at("data");
        const Json& value = data.at("object_data");
        // A null object_data means no text and stays distinct from an empty one; a missing data or
        // object_data makes at() throw instead.
        if (value.is_null()) return std::nullopt;
        return value.get<std::string>();
    });
}

Login::AwaitablePtr<CrossVoid> CloudStoreageImpl::DeleteData(const Text& key) {
    return Send<CrossVoid>(Gateway(), GatewayPath::HttpPath::cloud_delete_object, Json{{"key", Login::TextOrNull(key)}},
                           [](const Json&) { return CrossVoid{}; });
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Other
