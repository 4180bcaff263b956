/*
 * Keeps the one installed release object in a static that starts out empty. The header's Dispose
 * fetches it through Get for each callback and does nothing when it is empty.
 */
#include "client/sdk/VoiceCallbackRelease.h"

#include <utility>

namespace CustomSdk {

namespace {
std::shared_ptr<IVoiceCallbackRelease>& Installed() {
    static std::shared_ptr<IVoiceCallbackRelease> s_Release;
    return s_Release;
}
} // namespace

std::shared_ptr<IVoiceCallbackRelease> VoiceCallbackRelease::Get() { return Installed(); }

void VoiceCallbackRelease::Set(std::shared_ptr<IVoiceCallbackRelease> release) { Installed() = std::move(release); }

void VoiceCallbackRelease::Reset() { Installed().reset(); }

} // namespace CustomSdk
