// Translation (the web endpoint first, the gateway after it fails), the
// cloud vault and the mini-game side services against the fake gateway.

#include "sdk/inprocess/login/LoginFixture.h"

#include "sdk/core/ServiceType.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/services/ICloudStorageService.h"
#include "sdk/core/services/ICustomerService.h"
#include "sdk/core/services/ISolarEngineMonitorService.h"
#include "sdk/core/services/ITencentDataNexusService.h"
#include "sdk/core/services/ITranslateService.h"
#include "sdk/inprocess/monitor/SolarEngineMonitorImpl.h"
#include "sdk/inprocess/translate/TranslateServiceImpl.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using namespace LoginTestSupport;
using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Services::Types::ImplType;
using Quillon::BrennSDK::Services::Types::ServiceType;
using Svimpl::Translate::TranslateServiceImpl;
using Text = std::optional<std::string>;

// Shorthand for the service manager's lookup; impl picks one of several implementations of the
// same service type, such as WeChat or Douyin for customer service.
template <class T>
std::shared_ptr<T> ServiceOf(ServiceType type, ImplType impl = ImplType::Default) {
    return Quillon::BrennSDK::Native::Server::Svmgr::NativeServiceManager::GetService<T>(type, impl);
}

// Adds the side service modules to the login fixture's run. Each case calls StartSideRun first and
// then fetches its services by type.
class SideServicesThreaded : public LoginFixture {
protected:
    // translate is the settings object of the translation module, and endpoint says whether the
    // web endpoint is pointed at the fake. With endpoint false, the current base address is left
    // alone.
    void StartSideRun(Json translate = Json{{"google_translate_timeout", 5}}, bool endpoint = true) {
        if (endpoint) {
            auto sdk = Svimpl::SdkSettings::Current();
            sdk.TranslateBaseUrl = "https://" + fake->Hosts()[0] + "/";
            Svimpl::SdkSettings::Set(sdk);
        }
        StartRun(false, {{"app_id", "qq-app"}, {"redirect_url", kRedirect}},
                 {{"module_Toolkit_translate_default", translate, {"ITranslateService"}},
                  {"module_Other_cloud_default", Json::object(), {"ICloudStorageService"}},
                  {"module_Customer_x_WeChat", Json::object(), {"ICustomerService"}},
                  {"module_Customer_x_Douyin", Json::object(), {"ICustomerService"}},
                  {"module_Monitor_solar_default", {{"appkey", "se-key"}, {"isDebug", true}}, {"ISolarEngineMonitorService"}},
                  {"module_Monitor_tencent_default", Json::object(), {"ITencentDataNexusService"}}});
    }
    std::shared_ptr<Quillon::BrennSDK::Services::ITranslateService> Translator() {
        return ServiceOf<Quillon::BrennSDK::Services::ITranslateService>(ServiceType::TranslateService);
    }
};

TEST(TranslateLanguage, TargetLanguagesOfTheWebEndpoint) {
    // Regions are dropped except for Chinese, and letter case matters: "zh-cn" gives "zh", while
    // "zh-CN" gives "zh-tw" in the address checked below.
    const std::pair<const char*, const char*> rows[] = {{"zh-TW", "zh-tw"}, {"zh-HK", "zh-tw"}, {"zh-cn", "zh"}, {"en-US", "en"}, {"ja", "ja"}};
    for (const auto& [to, web] : rows) EXPECT_EQ(TranslateServiceImpl::GetGoogleLanguage(to), web) << to;
    // The answer is pieced together from the first item of each entry in the first list: "A1" and
    // "B2" make "A1B2". An entry whose first item is null adds nothing, as the next line shows.
    EXPECT_EQ(TranslateServiceImpl::ReadWebAnswer(R"([[["A1",null],["B2","x"]],null,"en"])"), "A1B2");
    EXPECT_EQ(TranslateServiceImpl::ReadWebAnswer(R"([[[null,"x"],["B","y"]]])"), "B");
    EXPECT_ANY_THROW(TranslateServiceImpl::ReadWebAnswer(R"({"not":"an array"})"));
    // The text and source language are escaped, otherwise the "&" in "a b&c" would end the q
    // parameter early.
    EXPECT_EQ(TranslateServiceImpl::GetTranslateUrl("https://t.example/", "a b&c", "en&x", "zh-CN"),
              "https://t.example/translate_a/single?client=gtx&sl=en%26x&tl=zh-tw&dt=t&q=a%20b%26c");
}

TEST_F(SideServicesThreaded, TranslationAsksTheWebEndpointFirst) {
    StartSideRun();
    const auto direct = Await(Translator()->Translate(std::string("hello & bye"), std::string("en"), std::string("zh-CN")));
    ASSERT_FALSE(direct.error) << direct.code;
    // The fake answers with the target it was asked for, a colon and the text, so the result also
    // shows which language code was sent.
    EXPECT_EQ(*direct.value, "zh-tw:hello & bye");
    const Json query = fake->State()["last"]["/translate_a/single"]["query"];
    EXPECT_EQ(query["q"], "hello & bye");
    EXPECT_EQ(query["sl"], "en") << "from and to arrive decoded intact";
    EXPECT_EQ(query["tl"], "zh-tw");
    EXPECT_EQ(fake->Requests("/translation/ProxyTrans"), 0);

    // The endpoint fails: one report, and every await asks the gateway with the unmapped target.
    ASSERT_TRUE(fake->Script(R"({"path": "/translate_a/single", "status": 500})"));
    // The returned object is kept so that it can be awaited twice.
    auto fallback = Translator()->Translate(std::string("cat"), std::string("en"), std::string("ja-JP"));
    const auto first = Await(fallback);
    ASSERT_FALSE(first.error) << first.code;
    // The web endpoint would have been asked for "ja"; the full "ja-JP" shows that the gateway
    // gets the caller's own code.
    EXPECT_EQ(*first.value, "ja-JP:cat");
    EXPECT_EQ(LastBody("/translation/ProxyTrans")["srclang"], "en");
    EXPECT_FALSE(Await(fallback).error);
    // Two awaits make two gateway requests, while the web count below stays at two: one from the
    // first translation and one from this call.
    EXPECT_EQ(fake->Requests("/translation/ProxyTrans"), 2);
    EXPECT_EQ(fake->Requests("/translate_a/single"), 2) << "one direct attempt per call";
    EXPECT_TRUE(EventCounted("translateError", 1));

    // The gateway's answer without "data" is the parsing failure itself; a failed request is 911001.
    ASSERT_TRUE(fake->Script(R"({"path": "/translate_a/single", "status": 500, "times": 0})"));
    // The web endpoint now fails for good, so the calls below all reach the gateway. A non-zero
    // code does not matter as long as data holds aim_content.
    ASSERT_TRUE(fake->Script(R"({"path": "/translation/ProxyTrans", "code": 3, "data": {"aim_content": "anyway"}})"));
    EXPECT_EQ(*Await(Translator()->Translate(std::string("x"), std::string("en"), std::string("de"))).value, "anyway");
    // The request itself succeeds, but data lacks aim_content, so the result is -1 and not the
    // 911001 of a failed request.
    ASSERT_TRUE(fake->Script(R"({"path": "/translation/ProxyTrans", "code": 0, "data": {}})"));
    EXPECT_EQ(Await(Translator()->Translate(std::string("x"), std::string("en"), std::string("de"))).code, -1);
    ASSERT_TRUE(fake->Script(R"({"path": "/translation/ProxyTrans", "status": 503})"));
    EXPECT_EQ(Await(Translator()->Translate(std::string("x"), std::string("en"), std::string("de"))).code, 911001);
    // A null text throws from the call itself, before there is anything to await.
    EXPECT_THROW(Translator()->Translate(std::nullopt, std::string("en"), std::string("de")), System::NullReferenceException);
}

TEST_F(SideServicesThreaded, FramesGoOnWhileTheWebEndpointStalls) {
    // A time-out of 1 runs out well before the delay of 2000 ms set below.
    StartSideRun(Json{{"google_translate_timeout", 1}});
    ASSERT_TRUE(fake->Script(R"({"path": "/translate_a/single", "delay_ms": 2000})"));
    const auto before = std::chrono::steady_clock::now();
    auto outcome = Start(Translator()->Translate(std::string("slow"), std::string("en"), std::string("fr")));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500)) << "the call does not block";
    int frameCount = 0;
    ASSERT_TRUE(StepUntil([&] {
        ++frameCount;
        return outcome->done;
    }));
    EXPECT_GT(frameCount, 5) << "frames ran while the endpoint stalled";
    ASSERT_FALSE(outcome->error);
    EXPECT_EQ(*outcome->value, "fr:slow") << "the time-out sent it to the gateway";
    // "fr" has no region to drop, so both paths would give the same text; this count is what
    // proves the gateway answered.
    EXPECT_EQ(fake->Requests("/translation/ProxyTrans"), 1);
}

TEST_F(SideServicesThreaded, NoTimeOutOrNoEndpointGoesStraightToTheGateway) {
    // The first pass has an endpoint but no time-out setting, the second a time-out but no
    // endpoint. Lacking either one is enough to skip the web request.
    for (const bool endpoint : {true, false}) {
        SCOPED_TRACE(endpoint ? "time-out 0" : "no endpoint");
        ASSERT_TRUE(fake->Reset());
        // Drops the endpoint address set by the previous pass. The log key and hosts go with it,
        // so they are put back before the run starts, since the report checked at the end depends
        // on them.
        Svimpl::SdkSettings::Reset();
        auto sdk = Svimpl::SdkSettings::Current();
        sdk.LogGatewayKey = fake->options().logGatewayKey;
        sdk.OverseasLogHosts = fake->Hosts();
        sdk.MainlandLogDcdnHosts = fake->Hosts();
        Svimpl::SdkSettings::Set(sdk);
        StartSideRun(endpoint ? Json::object() : Json{{"google_translate_timeout", 5}}, endpoint);
        const auto translated = Await(Translator()->Translate(std::string("dog"), std::string("en"), std::string("it")));
        ASSERT_FALSE(translated.error);
        EXPECT_EQ(*translated.value, "it:dog");
        EXPECT_EQ(fake->Requests("/translate_a/single"), 0);
        // The skipped web attempt is still reported once, although no request was made.
        EXPECT_TRUE(EventCounted("translateError", 1));
    }
}

TEST_F(SideServicesThreaded, CloudVaultSavesReadsAndDeletes) {
    StartSideRun();
    auto vault = ServiceOf<Quillon::BrennSDK::Services::ICloudStorageService>(ServiceType::CloudStorageService);
    ASSERT_NE(vault, nullptr) << LogText();
    // The value is JSON text, but it is handled as a plain string and must come back character for
    // character.
    auto save = vault->SaveData(std::string("slot-1"), std::string("{\"level\":3}"));
    EXPECT_EQ(fake->Requests("/user/PutObject"), 0) << "nothing sent before the await";
    EXPECT_FALSE(Await(save).error);
    EXPECT_FALSE(Await(save).error);
    EXPECT_EQ(fake->Requests("/user/PutObject"), 2) << "every await sends again";
    const auto read = Await(vault->GetData(std::string("slot-1")));
    ASSERT_FALSE(read.error) << read.code;
    EXPECT_EQ(*read.value, "{\"level\":3}");
    EXPECT_FALSE(Await(vault->DeleteData(std::string("slot-1"))).error);
    const auto gone = Await(vault->GetData(std::string("slot-1")));
    // The request goes through and the vault's code is passed on unchanged, whereas the HTTP
    // failure below is turned into 913001.
    EXPECT_EQ(gone.code, 1007) << "the vault's own code";

    ASSERT_TRUE(fake->Script(R"({"path": "/user/GetObject", "status": 503})"));
    EXPECT_EQ(Await(vault->GetData(std::string("slot-1"))).code, 913001);
}

TEST_F(SideServicesThreaded, SideServicesAnswerNeutrally) {
    StartSideRun();
    for (ImplType host : {ImplType::WeChat, ImplType::Douyin}) {
        auto customer = ServiceOf<Quillon::BrennSDK::Services::ICustomerService>(ServiceType::CustomerService, host);
        ASSERT_NE(customer, nullptr) << LogText();
        EXPECT_EQ(*Await(customer->GetUnreadMsgCount(std::nullopt)).value, 0);
        EXPECT_FALSE(customer->IsWindowShowing());
    }
    auto solar = ServiceOf<Quillon::BrennSDK::Services::ISolarEngineMonitorService>(ServiceType::SolarEngineMonitorService);
    ASSERT_NE(solar, nullptr);
    EXPECT_EQ(solar->GetChannelId(), "mini game");
    // The settings and polling state are not read through the service interface, so the concrete
    // class is needed here.
    auto impl = std::dynamic_pointer_cast<Svimpl::Core::Monitor::SolarEngineMonitorImpl>(solar);
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->appKey(), "se-key");
    EXPECT_TRUE(impl->isDebug());
    // A null set of properties is accepted and gives a new one holding the added keys.
    const auto props = impl->AddUtilityKey(std::nullopt);
    EXPECT_TRUE(props.contains("marlo_device_id"));
    EXPECT_EQ(props.at("marlo_app_key"), "app-key-1");
    impl->CheckGetDistinctId();
    EXPECT_TRUE(impl->IsPolling()) << "the vendor never gives an id here";

    // Tencent's lines go to the standard output as they stand.
    auto tencent = ServiceOf<Quillon::BrennSDK::Services::ITencentDataNexusService>(ServiceType::TencentDataNexusService);
    ASSERT_NE(tencent, nullptr);
    const std::string file = m_Scratch.File("stdout.txt");
    // Text still buffered from earlier must go out before the switch, or it would end up in the
    // captured file.
    std::fflush(stdout);
    // Keeps a second descriptor for the real output so that it can be restored. Nothing up to the
    // restore may leave the function early, or the output of later tests would go to the file.
    const int saved = ::dup(1);
    std::FILE* out = std::fopen(file.c_str(), "w");
    ::dup2(::fileno(out), 1);
    tencent->SetOpenId(std::string("o-7"));
    tencent->OnCreateRole(std::string("secret role"));
    tencent->OnShare(std::string("friends"));
    tencent->OnPurchase(600);
    // Pushes the captured lines into the file before the descriptor is switched back; otherwise
    // they would appear on the real output.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(out);
    std::ifstream in(file);
    // Reading by stream buffer iterators keeps blanks and line breaks, so the comparison is exact
    // to the byte.
    const std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Four calls give three lines. The role name and the share target are left out of theirs, and
    // the purchase of 600 prints nothing.
    EXPECT_EQ(lines,
              "TencentDataNexusImpl SetOpenId 被调用，openId: o-7\n"
              "TencentDataNexusImpl OnCreateRole 被调用\n"
              "TencentDataNexusImpl OnShare 被调用\n");
}

} // namespace
