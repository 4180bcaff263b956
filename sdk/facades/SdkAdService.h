#pragma once
// Marlo.SdkAdService: the platform's ad service (IAdService) for the Lua
// game: initialisation, preloading by count and by group, showing, ad
// events, consent and the count of preloaded ads. Provider selection over
// DefaultProvider at every call.
//
// ShowAd keeps one show in flight: a request less than kReshowWindow
// seconds (real time) after the start of a show that has not answered is
// not sent; it answers (-1, -1, "") in the next drain with a warning, so no
// script waits for nothing. Initialize registers the facade's own status
// handler (the preloaded count behind cacheAdCount) apart from the script's
// one listener. Every listener runs on the main thread, whichever thread
// the platform calls it from.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/SdkService.h"

#include "sdk/core/services/IAdService.h"

#include "kiln/base/Delegate.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkAdService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;
    static constexpr float kReshowWindow = 5.0f;
    static constexpr const char* kDroppedShowLog = "SdkAdService.ShowAd> the last show has not answered yet, no callback";

    using Text = std::optional<std::string>;
    using ShowCallback = System::Action<int, int, Text>;
    // The status as a table of names to counts; nil when the platform gave none.
    using StatusListener = System::Action<nlohmann::ordered_json>;
    using ConsentListener = System::Action<System::Action<>, bool>;

    void Initialize();
    // The first registration that the platform accepted stays the only one.
    void RegisterStatusListener(StatusListener listener);
    void StartPreload(int count, bool isPersonalized);
    void ShowAd(ShowCallback callback);
    void SetEvent(const Text& name, const std::shared_ptr<SdkDictionaryData>& data);
    // The platform's cancel action, or null.
    System::Action<> RegisterListenerGroup(StatusListener listener, const Text& group);
    void PreloadGroup(int count, bool isPersonalized, const Text& group);
    void ShowGroup(const Text& group, ShowCallback callback);
    void Load(const Text& age, const Text& consent, const Text& group, int maxShowCount);
    System::Action<> RegisterConsentListener(ConsentListener reselectConsent);
    void ShowAdTimeoutTipEnable(int timeout);
    bool hasFirebase();
    int cacheAdCount() const { return m_CurrentAdCount->load(); }

protected:
    SdkService<Quillon::BrennSDK::Services::IAdService>& Service() { return m_Service; }

private:
    static constexpr float kNoShow = -1.0f;

    std::shared_ptr<Quillon::BrennSDK::Services::IAdService> GetProvider();

    SdkService<Quillon::BrennSDK::Services::IAdService> m_Service;
    System::Action<> m_CancelListener;
    // The facade's own status handler's registration.
    System::Action<> m_CancelOwnListener;
    // Shared with the handlers, which may run after the facade is gone.
    std::shared_ptr<std::atomic<int>> m_CurrentAdCount = std::make_shared<std::atomic<int>>(0);
    // Real time at which the show in flight began; kNoShow when none is.
    std::shared_ptr<std::atomic<float>> m_LastShowAdTime = std::make_shared<std::atomic<float>>(kNoShow);
};

} // namespace Marlo
