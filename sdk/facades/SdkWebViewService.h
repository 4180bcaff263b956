#pragma once
// Marlo.SdkWebViewService: a web view page opened from a JSON description
// (passed to the platform unread), its load codes reported to the script
// on the main thread, and closed by the key the platform gave. Each Load has
// its own listener, so a page's codes reach the callback of the Load that
// opened it. Link clicks and page script messages are not supported.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/services/IWebViewListener.h"
#include "sdk/core/services/IWebViewService.h"

#include "kiln/base/Delegate.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Marlo {

class SdkWebViewService : public ISdkService {
public:
    static inline std::optional<std::string> DefaultProvider;

    // Load's answers when no page opened.
    static constexpr int32_t kNoService = -4;
    static constexpr int32_t kFailed = -3;

    using Text = std::optional<std::string>;
    // (code, subCode, load status)
    using LoadCallback = System::Action<int32_t, int32_t, int32_t>;

    class WebViewListener : public Quillon::BrennSDK::Services::IWebViewListener {
    public:
        explicit WebViewListener(System::Action<int32_t> loadCall) : m_LoadCall(std::move(loadCall)) {}
        // Posts the code to the main thread.
        void loadFinish(int32_t code) override;
        // Throw System.NotImplementedException.
        void onClickLink(const Text& url) override;
        void onJsMessage(const Text& msg) override;

    private:
        System::Action<int32_t> m_LoadCall;
    };

    bool hasService();
    // The page's key; kNoService (no callback ever) or kFailed (after (code, subCode, -1)).
    int32_t Load(const Text& json, LoadCallback callback);
    void Close(int32_t key);

protected:
    SdkService<Quillon::BrennSDK::Services::IWebViewService>& Service() { return m_Service; }

private:
    std::shared_ptr<Quillon::BrennSDK::Services::IWebViewService> GetProvider();

    SdkService<Quillon::BrennSDK::Services::IWebViewService> m_Service;
    ServiceProbe _hasService;
};

} // namespace Marlo
