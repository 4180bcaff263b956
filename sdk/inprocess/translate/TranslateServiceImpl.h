#pragma once
// Translation: the public web translation endpoint is asked once per call,
// as an engine web request that never blocks the frame loop; when that
// attempt fails (no endpoint set, a time-out of 0, transport, status or an
// answer of another shape) the failure is reported once and every await of
// the result asks the gateway's translation service instead. Main thread
// only.

#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/core/services/ITranslateService.h"
#include "sdk/inprocess/login/LoginFlow.h"

#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Translate {

class TranslateServiceImpl : public Services::ITranslateService,
                             public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle {
public:
    static constexpr const char* ClassName = "TranslateServiceImpl";
    using Text = std::optional<std::string>;

    // An absent text is System::NullReferenceException at the call.
    Login::AwaitablePtr<Text> Translate(const Text& translateInfo, const Text& from, const Text& to) override;

    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}

    // The web endpoint's target language for `to`.
    static std::string GetGoogleLanguage(const std::string& to);
    // The web endpoint's address; every query value escaped.
    static std::string GetTranslateUrl(const std::string& base, const std::string& text, const std::string& from, const std::string& to);
    // The translated text of a web answer; throws for another shape.
    static std::string ReadWebAnswer(const std::string& body);

    int timeoutSeconds() const { return timeout; }

private:
    std::shared_ptr<Services::IGatewayService> GatewayService;
    int timeout = 1;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Translate
