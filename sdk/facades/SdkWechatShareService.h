#pragma once
// Marlo.SdkWechatShareService: the WeChat mini-game host's share menu
// entries. This system gives them no behaviour: every operation returns at
// once and no callback is ever called.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryString.h"

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marlo {

class SdkWechatShareService : public ISdkService {
public:
    using Text = std::optional<std::string>;
    using Texts = std::optional<std::vector<std::string>>;

    void ShowShareMenu(const Texts&) {}
    void HideShareMenu(const Texts&) {}
    void OnShareAppMessage(const Text&, const Text&, const Text&, const Text&, const Text&) {}
    void ShareAppMessage(const Text&, const Text&, const Text&, const Text&, const Text&) {}
    void ShareAppMessageWX(const Text&, const Text&, const Text&, const Text&, const Text&) {}
    void ShowShareImageMenu(const Text&, const Text&, bool, const Text&, const System::Action<Text>&) {}
    void OnShareTimeline(const Text&, const Text&, const Text&, const Text&, const Text&, const Text&, const Text&) {}
    void SetShareMenuToUpdatable(const Text&, const Text&, const std::shared_ptr<SdkDictionaryString>&) {}
    void SetShareMenuToDefault() {}
};

} // namespace Marlo
