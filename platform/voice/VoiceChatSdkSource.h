#pragma once
// KilnEngine::Voice::VoiceChatSdkSource: the one process-wide voice-chat SDK
// context. A target with a voice-chat SDK installs its adapter, tests
// install a FakeVoiceChatSdk; with none installed it is an
// UnavailableVoiceChatSdk, which fails every call. A voice service takes
// the SDK when it is made and keeps it. Main thread only.

#include "platform/voice/IVoiceChatSdk.h"

#include <memory>

namespace KilnEngine::Voice {

class VoiceChatSdkSource {
public:
    // Never null.
    static std::shared_ptr<IVoiceChatSdk> Get();
    // Null goes back to the unavailable SDK.
    static void Set(std::shared_ptr<IVoiceChatSdk> sdk);
    static void ResetForTests();
};

} // namespace KilnEngine::Voice
