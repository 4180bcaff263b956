/*
 * Translates a text by one request to a web endpoint and falls back to the gateway service when
 * that yields no text. Translate starts the request at once and returns an awaitable; both share
 * one attempt object, which keeps the outcome and the awaits that arrived early. Ending the
 * attempt stores the text or reports the failure, then releases those awaits, and each takes the
 * stored text or sends its own gateway request. The time-out read at service start also decides
 * whether a web request is made at all.
 */
#include "sdk/inprocess/translate/TranslateServiceImpl.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Utf.h"
#include "kiln/engine/net/WebRequest.h"
#include "kiln/engine/net/WebRequestAsyncOperation.h"
#include "sdk/core/ImplType.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/errors/TranslateError.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/tools/TimeTool.h"
#include "sdk/inprocess/config/SdkSettings.h"
#include "sdk/inprocess/net/GatewayPath.h"
#include "sdk/inprocess/translate/TranslateLog.h"

#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Translate {

namespace {

using Json = nlohmann::ordered_json;
using KilnEngine::Networking::WebRequest;
using Text = TranslateServiceImpl::Text;

// RFC 3986 data-string escaping: unreserved characters stay, every other byte is %XX.
std::string EscapeData(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, so a UTF-8 character of several bytes gives several escapes: "é" (C3 A9)
    // becomes "%C3%A9". The unsigned type keeps c >> 4 within 0 to 15 for bytes above 7F.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

// The one direct attempt of a call: awaits that come before it ends wait for it.
struct Direct {
    bool done = false;
    std::optional<std::string> text; // the translation when it succeeded
    std::vector<std::function<void()>> waiting;
    // Held while in flight (dropping it would abort the request); its
    // completion handler holds this attempt, and End lets go of both.
    std::shared_ptr<KilnEngine::Networking::WebRequestAsyncOperation> operation;
    TranslateLog log;

    // Takes effect once; a later call changes nothing. An empty string still counts as a
    // translation, since only an absent text is reported as a failure and sends the awaits to the
    // gateway.
    void End(std::optional<std::string> translated, const std::exception_ptr& failure) {
        if (done) return;
        done = true;
        text = std::move(translated);
        operation.reset();
        if (!text) {
            log.SetEndTime(Tools::TimeTool::GetTimeInMillis());
            log.SendLog(failure);
        }
        // Moved out before the calls, so a callback can't disturb the list being walked; done is
        // already set, so an await made by a callback is answered directly.
        auto ready = std::move(waiting);
        waiting.clear();
        for (auto& next : ready) next();
    }
};

// Sends the original, unescaped texts to the gateway and reads data.aim_content out of the reply;
// errors of the gateway call itself are wrapped as a TranslateError.
Login::AwaitablePtr<Text> Fallback(const std::shared_ptr<Services::IGatewayService>& gateway, const Text& info, const Text& from,
                                   const Text& to) {
    const Json body = {{"language", Login::TextOrNull(to)}, {"content", Login::TextOrNull(info)}, {"srclang", Login::TextOrNull(from)}};
    const auto request =
        Login::UserCentreRequest(Net::GatewayPath::ServicePath::Translation, Net::GatewayPath::HttpPath::translation, body);
    auto sent = Login::MapError<Login::Respond>(gateway->Distribute(request), [](std::exception_ptr cause) {
        return std::make_exception_ptr(Sverror::TranslateError::Error(cause));
    });
    return Login::Then<Text, Login::Respond>(sent, [](const Login::Respond& respond, const Login::AwaiterPtr<Text>& awaiter) {
        // A null reply or one without a body is parsed as an empty string instead of being
        // dereferenced.
        const Json answer = System::Json::ParseOrdered(respond && respond->Body ? *respond->Body : std::string());
        // The envelope's code is not read: the text is the answer.
        awaiter->OnSuccess(answer.at("data").at("aim_content").get<std::string>());
    });
}

} // namespace

void TranslateServiceImpl::OnServiceStart() {
    GatewayService = Svmgr::NativeServiceManager::GetService<Services::IGatewayService>(Services::Types::ServiceType::GatewayService,
                                                                                       Services::Types::ImplType::Default);
    const auto module = Quillon::Config::ConfigManager::Instance().GetConfig(Services::Types::ServiceType::TranslateService,
                                                                            Services::Types::ImplType::Default);
    const Json config = module && module->is_object() ? *module : Json::object();
    // Accepts an integer or a string of digits: 5 and "5" both give 5, while "abc", 2.5 or a
    // missing key give 0, which turns the web request off.
    const Json value = config.value("google_translate_timeout", Json(0));
    timeout = value.is_number_integer() ? value.get<int>() : value.is_string() ? std::atoi(value.get<std::string>().c_str()) : 0;
}

std::string TranslateServiceImpl::GetGoogleLanguage(const std::string& to) {
    // "zh-hk" becomes "zh-tw"; "zh-cn" falls through and is cut at the dash to "zh"; "en-us"
    // becomes "en"; "fr" has no dash and stays as it is.
    if (to.find("zh-") != std::string::npos && to != "zh-cn") return "zh-tw";
    const size_t dash = to.find('-');
    return dash == std::string::npos ? to : to.substr(0, dash);
}

std::string TranslateServiceImpl::GetTranslateUrl(const std::string& base, const std::string& text, const std::string& from,
                                                  const std::string& to) {
    return base + "translate_a/single?client=gtx&sl=" + EscapeData(from) + "&tl=" + EscapeData(GetGoogleLanguage(to)) +
           "&dt=t&q=" + EscapeData(text);
}

std::string TranslateServiceImpl::ReadWebAnswer(const std::string& body) {
    const Json answer = Json::parse(body);
    std::string text;
    // The first element holds the segments, and the first element of a segment is a piece of the
    // translation: [[["Hallo ","Hello "],["Welt","world"]]] gives "Hallo Welt". A null piece is
    // skipped; at throws when an index is missing.
    for (const Json& segment : answer.at(0)) {
        const Json& part = segment.at(0);
        if (!part.is_null()) text += part.get<std::string>();
    }
    return text;
}

Login::AwaitablePtr<Text> TranslateServiceImpl::Translate(const Text& translateInfo, const Text& from, const Text& to) {
    if (!translateInfo) throw System::NullReferenceException("TranslateServiceImpl.Translate: the text is null");
    // Covers a call made before the service was started; it also loads the time-out, replacing the
    // initial 1.
    if (!GatewayService) OnServiceStart();
    auto direct = std::make_shared<Direct>();
    direct->log.SetStartTime(Tools::TimeTool::GetTimeInMillis());
    direct->log.SetInfoLength(static_cast<int32_t>(System::Text::Utf16Length(*translateInfo)));
    const std::string base = SdkSettings::Current().TranslateBaseUrl;
    if (base.empty() || timeout <= 0 || !from || !to) {
        // No endpoint, no time to wait or no language: the attempt fails without a request.
        direct->End(std::nullopt, std::make_exception_ptr(System::InvalidOperationException(
                                      base.empty() ? "Network error: no translation endpoint"
                                      : timeout <= 0 ? "Network error: the time-out is 0"
                                                     : "the language code is missing")));
    } else {
        auto request = WebRequest::Get(GetTranslateUrl(base, *translateInfo, *from, *to));
        request->SetRequestHeader("Content-Type", WebRequest::kFormContentType);
        request->set_timeout(timeout);
        direct->operation = request->SendWebRequest();
        direct->operation->AddCompletedHandler([live = direct](KilnEngine::AsyncOperation& operation) {
            const auto answered = static_cast<KilnEngine::Networking::WebRequestAsyncOperation&>(operation).webRequest();
            std::optional<std::string> text;
            std::exception_ptr failure;
            // An exception is kept for End rather than leaving the engine's handler. The text is
            // assigned last, so it stays absent whenever a step before it threw.
            try {
                if (answered->result() != KilnEngine::Networking::WebRequestResult::Success)
                    throw System::IOException("Network error: " + answered->error());
                if (!answered->downloadHandler()) throw System::IOException("Network error: no answer body");
                text = ReadWebAnswer(answered->downloadHandler()->text());
            } catch (...) {
                failure = std::current_exception();
            }
            live->End(text, failure);
        });
    }
    auto gateway = GatewayService;
    return Brenn::Base::Api::Awaitable::Create<Text>(
        [direct, gateway, translateInfo, from, to](Login::AwaiterPtr<Text> awaiter) {
            // Holds its own copies because it may run after Translate returned. Each await makes
            // its own deliver, so two awaits of a failed attempt send two gateway requests.
            auto deliver = [direct, gateway, translateInfo, from, to, awaiter] {
                if (direct->text) {
                    awaiter->OnSuccess(direct->text);
                    return;
                }
                Fallback(gateway, translateInfo, from, to)
                    ->Await(Brenn::Base::Api::Awaiter::Create<Text>([awaiter](const Text& text) { awaiter->OnSuccess(text); },
                                                                    [awaiter](std::exception_ptr error) { awaiter->OnError(error); },
                                                                    Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
            };
            // An attempt that has already ended is answered here; queuing would leave the await
            // waiting, as End runs the list only once.
            if (direct->done) {
                deliver();
            } else {
                direct->waiting.push_back(deliver);
            }
        },
        Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Translate
