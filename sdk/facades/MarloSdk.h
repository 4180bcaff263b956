#pragma once
// MarloSdk: the process-wide facade registry and the SDK start.
//
// GetSdkService makes each facade on first request (FacadeCatalogue) and
// keeps it for the process; a type without a factory is logged as
// "创建Sdk服务失败:{0}" (label "MarloSdk.GetSdkService") and gives null, asked
// again next time.
//
// InitializeSDK asks the platform once through the package facade. Callers
// that arrive while it runs wait and are each answered once, in order, with
// the outcome; after a success a caller gets (0, 0) at once without a
// platform call; after a failure the next caller starts it again.
// Main thread; no locks beyond the singleton's.

#include "sdk/facades/IMarloSdk.h"

#include "foundation/Singleton.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Marlo {

class MarloSdk : public Singleton<MarloSdk>, public IMarloSdk {
public:
    static constexpr const char* kCreateFailed = "创建Sdk服务失败:{0}";
    static constexpr const char* kCreateLabel = "MarloSdk.GetSdkService";

    MarloSdk() = default;

    bool Initialized() const override { return m_Initialized; }
    void set_Initialized(bool value) override { m_Initialized = value; }
    bool Initializing() const override { return m_Initializing; }
    void set_Initializing(bool value) override { m_Initializing = value; }
    std::shared_ptr<ISdkService> GetSdkService(std::type_index type) override;
    using IMarloSdk::GetSdkService;

    void InitializeSDK(System::Action<int, int> callback);

private:
    void Finish(int code, int subCode);

    std::unordered_map<std::type_index, std::shared_ptr<ISdkService>> m_TypeToSdkService;
    bool m_Initialized = false;
    bool m_Initializing = false;
    std::vector<System::Action<int, int>> m_Waiting;
};

} // namespace Marlo
