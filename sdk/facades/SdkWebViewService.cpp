/*
 * Opens and closes web pages by key and routes load codes back to the script. Load builds one
 * listener around the caller's callback; the platform calls loadFinish on it, which queues the
 * code for the main thread. Close takes the key that Load returned.
 */
#include "sdk/facades/SdkWebViewService.h"

#include "sdk/facades/SdkOperations.h"

#include "foundation/manager/DelegateManager.h"

#include "kiln/base/Exceptions.h"

#include <exception>
#include <memory>
#include <utility>

namespace Marlo {

using Quillon::BrennSDK::Services::IWebViewService;

void SdkWebViewService::WebViewListener::loadFinish(int32_t code) {
    Operations::EnsureMainThreadQueue();
    // The closure copies the delegate and the code, so it stays valid if the listener is destroyed
    // before the queue runs.
    DelegateManager::Add(System::Action<>([call = m_LoadCall, code] {
        if (call) call(code);
    }));
}

void SdkWebViewService::WebViewListener::onClickLink(const Text&) {
    throw System::NotImplementedException("SdkWebViewService.WebViewListener.onClickLink");
}

void SdkWebViewService::WebViewListener::onJsMessage(const Text&) {
    throw System::NotImplementedException("SdkWebViewService.WebViewListener.onJsMessage");
}

std::shared_ptr<IWebViewService> SdkWebViewService::GetProvider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), IWebViewService::InterfaceName);
}

bool SdkWebViewService::hasService() {
    return _hasService.Has([] { return SdkService<IWebViewService>::GetService(DefaultProvider) != nullptr; });
}

int32_t SdkWebViewService::Load(const Text& json, LoadCallback callback) {
    // Callers must check the returned value, since this path never touches the callback.
    if (!hasService()) return kNoService;
    try {
        std::shared_ptr<IWebViewService> service = GetProvider();
        // Load codes come with zero error codes: a status of 7 reaches the script as (0, 0, 7).
        auto listener = std::make_shared<WebViewListener>(System::Action<int32_t>([callback](int32_t status) {
            if (callback) callback(0, 0, status);
        }));
        return service->LoadData(json, listener);
    } catch (...) {
        // CatchException fills both codes from the exception; they start at zero.
        int code = 0;
        int subCode = 0;
        SdkHelper::CatchException("SdkWebViewService.Load", std::current_exception(), code, subCode);
        // Called before Load returns, so the script sees the failure before it receives kFailed.
        if (callback) callback(code, subCode, -1);
        return kFailed;
    }
}

void SdkWebViewService::Close(int32_t key) {
    if (!hasService()) return;
    // Close(5) is labelled "SdkWebViewService.Close, key:5".
    Operations::SyncVoid("SdkWebViewService.Close, key:" + std::to_string(key), [&] { GetProvider()->Close(key); });
}

} // namespace Marlo
