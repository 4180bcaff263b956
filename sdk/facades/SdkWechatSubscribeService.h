#pragma once
// Marlo.SdkWechatSubscribeService: the WeChat mini-game host's subscription
// messages as scripts call them. No host in this client offers them: every
// operation returns at once and no callback is ever called.

#include "sdk/facades/ISdkService.h"

#include "kiln/base/Delegate.h"

#include <optional>
#include <string>
#include <vector>

namespace Marlo {

class SdkWechatSubscribeService : public ISdkService {
public:
    using Texts = std::optional<std::vector<std::string>>;
    using TextsCallback = System::Action<std::vector<std::string>>;
    using StateCallback = System::Action<bool, std::vector<std::string>, bool>;

    void Subscribe(const Texts&, const TextsCallback&) {}
    void GetSubscribeState(const StateCallback&) {}
    void SubscribeSystemMessage(const Texts&, const TextsCallback&) {}
};

} // namespace Marlo
