#pragma once
// CustomSdk::IVoiceService: the voice-chat service as the locator finds it
// (by this interface and a provider name, "GME"). A marker: the voice
// service's own operations live on its class.

namespace CustomSdk {

class IVoiceService {
public:
    virtual ~IVoiceService() = default;
};

} // namespace CustomSdk
