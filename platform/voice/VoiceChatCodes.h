#pragma once
// KilnEngine::Voice: the voice-chat SDK's result codes, endpoint event ids
// and log levels. The SDK is a platform facility outside this program; these
// are the values of our own stand-in and of the seam every target's SDK
// adapter answers in.

#include <cstdint>

namespace KilnEngine::Voice {

namespace VoiceResult {
inline constexpr int32_t Success = 0;
// Init only: some of the SDK's modules are not up to date; the SDK works.
inline constexpr int32_t NotFullyUpdated = 1;
inline constexpr int32_t InvalidArgument = 1001;
inline constexpr int32_t NotInitialised = 1002;
inline constexpr int32_t NotInRoom = 1003;
// This build has no voice-chat SDK.
inline constexpr int32_t Unavailable = 1004;
// Enter-room completion: the authentication buffer was refused.
inline constexpr int32_t AuthFailed = 1005;
inline constexpr int32_t NotInBlockList = 1006;
} // namespace VoiceResult

// The event ids of the endpoints-updated event.
namespace VoiceEndpointEvent {
inline constexpr int32_t MemberEntered = 1;
inline constexpr int32_t MemberExited = 2;
inline constexpr int32_t MemberHasAudio = 5;
inline constexpr int32_t MemberHasNoAudio = 6;
} // namespace VoiceEndpointEvent

namespace VoiceLogLevel {
inline constexpr int32_t None = 0;
inline constexpr int32_t Error = 1;
inline constexpr int32_t Info = 2;
inline constexpr int32_t Debug = 3;
inline constexpr int32_t Verbose = 4;
} // namespace VoiceLogLevel

// The volume range of the microphone and the speaker.
inline constexpr int32_t kMinVolume = 0;
inline constexpr int32_t kMaxVolume = 200;

} // namespace KilnEngine::Voice
