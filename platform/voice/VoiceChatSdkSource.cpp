/*
 * Holds the process's SDK in one shared pointer that Get fills on demand and Set or ResetForTests
 * replaces.
 */
#include "platform/voice/VoiceChatSdkSource.h"

#include "platform/voice/UnavailableVoiceChatSdk.h"

#include <utility>

namespace KilnEngine::Voice {

namespace {
std::shared_ptr<IVoiceChatSdk>& Installed() {
    static std::shared_ptr<IVoiceChatSdk> s_Sdk;
    return s_Sdk;
}
} // namespace

std::shared_ptr<IVoiceChatSdk> VoiceChatSdkSource::Get() {
    std::shared_ptr<IVoiceChatSdk>& sdk = Installed();
    // Stored as well as returned, so later calls share this object and its events.
    if (!sdk) sdk = std::make_shared<UnavailableVoiceChatSdk>();
    return sdk;
}

void VoiceChatSdkSource::Set(std::shared_ptr<IVoiceChatSdk> sdk) { Installed() = std::move(sdk); }

void VoiceChatSdkSource::ResetForTests() { Installed().reset(); }

} // namespace KilnEngine::Voice
