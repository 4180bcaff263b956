#pragma once
// CustomSdk::GmeVoiceService: the voice-chat service, offered to the
// locator under the provider "GME" on every platform. The voice-chat
// operations come with the voice SDK's integration; until then the class
// holds the locator's place and ignores the notices.

#include "client/sdk/ISdkService.h"
#include "client/sdk/IVoiceService.h"

namespace CustomSdk {

class GmeVoiceService : public IVoiceService, public ISdkService {
public:
    static constexpr const char* TypeName = "CustomSdk.GmeVoiceService";
    static constexpr const char* Provider = "GME";

    void OnDestroy() override {}
    void OnFrame() override {}
    void OnPause() override {}
    void OnResume() override {}
};

} // namespace CustomSdk
