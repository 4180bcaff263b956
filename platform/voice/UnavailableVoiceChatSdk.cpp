/*
 * Answers the same failure code from each operation that returns one, reading no argument and
 * changing no state, so the order of calls does not matter.
 */
#include "platform/voice/UnavailableVoiceChatSdk.h"

#include "platform/voice/VoiceChatCodes.h"

namespace KilnEngine::Voice {

namespace {
// A code of its own, 1004, lets a caller tell a build without the SDK from a state error such as
// NotInitialised, 1002.
constexpr int32_t kFail = VoiceResult::Unavailable;
} // namespace

int32_t UnavailableVoiceChatSdk::Init(const std::string&, const std::string&) { return kFail; }
int32_t UnavailableVoiceChatSdk::Uninit() { return kFail; }
// Polling fails too, rather than succeeding with nothing to raise.
int32_t UnavailableVoiceChatSdk::Poll() { return kFail; }
int32_t UnavailableVoiceChatSdk::Pause() { return kFail; }
int32_t UnavailableVoiceChatSdk::Resume() { return kFail; }
int32_t UnavailableVoiceChatSdk::EnterRoom(const std::string&, int32_t, const std::vector<uint8_t>&) { return kFail; }
int32_t UnavailableVoiceChatSdk::ExitRoom() { return kFail; }
int32_t UnavailableVoiceChatSdk::SetLogLevel(int32_t, int32_t) { return kFail; }
std::vector<uint8_t> UnavailableVoiceChatSdk::GenAuthBuffer(int32_t, const std::string&, const std::string&,
                                                            const std::string&) {
    // There is no result code to return here; an empty buffer is how the interface says that none
    // could be made.
    return {};
}
// Callers reach this and the audio operations below through Room() and AudioControl().
int32_t UnavailableVoiceChatSdk::ChangeRoomType(int32_t) { return kFail; }
int32_t UnavailableVoiceChatSdk::EnableMic(bool) { return kFail; }
int32_t UnavailableVoiceChatSdk::EnableSpeaker(bool) { return kFail; }
int32_t UnavailableVoiceChatSdk::EnableAudioSend(bool) { return kFail; }
int32_t UnavailableVoiceChatSdk::EnableAudioRecv(bool) { return kFail; }
int32_t UnavailableVoiceChatSdk::SetMicVolume(int32_t) { return kFail; }
int32_t UnavailableVoiceChatSdk::SetSpeakerVolume(int32_t) { return kFail; }
int32_t UnavailableVoiceChatSdk::AddAudioBlackList(const std::string&) { return kFail; }
int32_t UnavailableVoiceChatSdk::RemoveAudioBlackList(const std::string&) { return kFail; }

} // namespace KilnEngine::Voice
