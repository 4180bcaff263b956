/*
 * Keeps the SDK's state in plain members and turns each delayed outcome into a closure on m_Queue,
 * which Poll runs later. A scriptable operation goes through Begin first, which records the call
 * and may answer a scripted code before any check or change. Otherwise its own checks run, and a
 * refused call leaves the room, switches and volumes as they were. Entering a room changes state
 * in the queued closure, while leaving one changes it in the call and queues only the event.
 */
#include "platform/voice/FakeVoiceChatSdk.h"

#include "platform/voice/VoiceChatCodes.h"

#include "kiln/base/Hash.h"
#include "kiln/base/Number.h"

#include <iterator>
#include <utility>

namespace KilnEngine::Voice {

namespace {

std::string Flag(bool on) { return on ? "true" : "false"; }

} // namespace

// For appId 7, room "r1" and user "alice" the signed text is "7|r1|alice". GenAuthBuffer and the
// check in EnterRoom both use this function, so the two cannot drift apart.
std::vector<uint8_t> FakeVoiceChatSdk::ExpectedAuthBuffer(int32_t appId, const std::string& roomId,
                                                          const std::string& openId, const std::string& authKey) {
    return System::Security::Hash::HmacSha256(authKey, std::to_string(appId) + "|" + roomId + "|" + openId);
}

void FakeVoiceChatSdk::SetEnterRoomOutcome(int32_t code, std::string info) {
    m_EnterCode = code;
    m_EnterInfo = std::move(info);
}

void FakeVoiceChatSdk::SetRoomEntered(std::string roomId, int32_t roomType) {
    // Only the signed-in flag is set; m_AppId and m_OpenId keep what the last Init or Uninit left
    // in them.
    m_Initialised = true;
    m_InRoom = true;
    m_RoomId = std::move(roomId);
    m_RoomType = roomType;
}

void FakeVoiceChatSdk::QueueEndpointsUpdated(int32_t eventId, std::vector<std::string> openIds) {
    // The size is read before the call because the order of evaluating arguments is unspecified:
    // the move could empty the list first.
    const auto count = static_cast<int32_t>(openIds.size());
    QueueEndpointsUpdated(eventId, count, std::move(openIds));
}

// The count is passed on as given, so a test can raise one that differs from the list's size. The
// closure owns the ids until it runs.
void FakeVoiceChatSdk::QueueEndpointsUpdated(int32_t eventId, int32_t count, std::vector<std::string> openIds) {
    m_Queue.push_back([this, eventId, count, ids = std::move(openIds)] {
        m_Events.EndpointsUpdated.Invoke(eventId, count, ids);
    });
}

void FakeVoiceChatSdk::QueueRoomDisconnected(int32_t code, std::string info) {
    m_Queue.push_back([this, code, text = std::move(info)] {
        // Leaving comes before the event, so handlers already see no entered room and an empty
        // room id.
        LeaveRoom();
        m_Events.RoomDisconnected.Invoke(code, text);
    });
}

void FakeVoiceChatSdk::QueueRoomTypeChanged(int32_t roomType) {
    m_Queue.push_back([this, roomType] {
        // The room may have been left since the event was queued. The type then stays 0, but the
        // event is still raised.
        if (m_InRoom) m_RoomType = roomType;
        m_Events.RoomTypeChanged.Invoke(roomType);
    });
}

size_t FakeVoiceChatSdk::HandlerCount() const {
    // Adds up the events by name, so an event added to VoiceChatEvents must be added here too.
    return m_Events.EnterRoomComplete.Count() + m_Events.ExitRoomComplete.Count() +
           m_Events.RoomDisconnected.Count() + m_Events.RoomTypeChanged.Count() + m_Events.EndpointsUpdated.Count();
}

std::optional<int32_t> FakeVoiceChatSdk::Begin(Op op, std::string call) {
    // Recorded before the lookup, so calls that get a scripted answer show in Calls() as well.
    m_Calls.push_back(std::move(call));
    if (const auto found = m_Results.find(op); found != m_Results.end()) return found->second;
    // Empty means "not scripted" and lets the caller go on. A scripted Success is a value, so it
    // ends the call without doing the work.
    return std::nullopt;
}

void FakeVoiceChatSdk::LeaveRoom() {
    m_InRoom = false;
    m_RoomId.clear();
    m_RoomType = 0;
}

int32_t FakeVoiceChatSdk::Init(const std::string& appId, const std::string& openId) {
    const std::optional<int32_t> scripted = Begin(Op::Init, "Init(" + appId + "," + openId + ")");
    // A scripted NotFullyUpdated goes on to the normal checks: with both ids given it signs in and
    // answers 1, with an empty id it answers 1001.
    if (scripted && *scripted != VoiceResult::NotFullyUpdated) return *scripted;
    if (appId.empty() || openId.empty()) return VoiceResult::InvalidArgument;
    // Signing in again drops the current room without an event.
    LeaveRoom();
    m_Initialised = true;
    m_AppId = appId;
    m_OpenId = openId;
    return scripted.value_or(VoiceResult::Success);
}

int32_t FakeVoiceChatSdk::Uninit() {
    if (const auto scripted = Begin(Op::Uninit, "Uninit()")) return *scripted;
    if (!m_Initialised) return VoiceResult::NotInitialised;
    LeaveRoom();
    m_Initialised = false;
    m_AppId.clear();
    m_OpenId.clear();
    return VoiceResult::Success;
}

int32_t FakeVoiceChatSdk::Poll() {
    ++m_PollCount;
    if (m_Delivering) return VoiceResult::Success;
    std::deque<std::function<void()>> batch;
    // The batch is fixed here. Whatever a handler queues lands in the now empty m_Queue and waits
    // for the next poll.
    batch.swap(m_Queue);
    m_Delivering = true;
    while (!batch.empty()) {
        // Taken off the batch before it runs, so an event whose handler throws is not raised
        // again. With A, B and C queued, A's handler queuing D and B's throwing, the next poll
        // raises C, then D.
        std::function<void()> next = std::move(batch.front());
        batch.pop_front();
        try {
            next();
        } catch (...) {
            // What this poll did not reach comes first in the next one.
            m_Queue.insert(m_Queue.begin(), std::make_move_iterator(batch.begin()),
                           std::make_move_iterator(batch.end()));
            // Must be cleared before rethrowing, or later polls would return early and raise
            // nothing.
            m_Delivering = false;
            throw;
        }
    }
    m_Delivering = false;
    return VoiceResult::Success;
}

int32_t FakeVoiceChatSdk::Pause() {
    if (const auto scripted = Begin(Op::Pause, "Pause()")) return *scripted;
    m_Paused = true;
    return VoiceResult::Success;
}

int32_t FakeVoiceChatSdk::Resume() {
    if (const auto scripted = Begin(Op::Resume, "Resume()")) return *scripted;
    m_Paused = false;
    return VoiceResult::Success;
}

int32_t FakeVoiceChatSdk::EnterRoom(const std::string& roomId, int32_t roomType,
                                    const std::vector<uint8_t>& authBuffer) {
    // Stored ahead of the checks, so LastAuthBuffer also shows the buffer of a refused or scripted
    // call.
    m_LastAuthBuffer = authBuffer;
    if (const auto scripted = Begin(Op::EnterRoom, "EnterRoom(" + roomId + "," + std::to_string(roomType) + ")"))
        return *scripted;
    if (!m_Initialised) return VoiceResult::NotInitialised;
    if (roomId.empty() || authBuffer.empty()) return VoiceResult::InvalidArgument;
    // The outcome is copied now, so a later SetEnterRoomOutcome does not alter an entry already
    // queued.
    int32_t code = m_EnterCode;
    std::string info = m_EnterInfo;
    if (m_AuthKey) {
        const std::optional<int32_t> appId = System::TryParseInt32(m_AppId);
        // A mismatch, or an application id that is not a 32-bit number, overrides the scripted
        // outcome. A matching buffer keeps it.
        if (!appId || authBuffer != ExpectedAuthBuffer(*appId, roomId, m_OpenId, *m_AuthKey)) {
            code = VoiceResult::AuthFailed;
            info = "authentication failed";
        }
    }
    m_Queue.push_back([this, code, info = std::move(info), roomId, roomType] {
        // State is set before the event, so handlers can already read the new room. Any other code
        // leaves the current room state alone.
        if (code == VoiceResult::Success) {
            m_InRoom = true;
            m_RoomId = roomId;
            m_RoomType = roomType;
        }
        m_Events.EnterRoomComplete.Invoke(code, info);
    });
    return VoiceResult::Success;
}

int32_t FakeVoiceChatSdk::ExitRoom() {
    if (const auto scripted = Begin(Op::ExitRoom, "ExitRoom()")) return *scripted;
    if (!m_InRoom) return VoiceResult::NotInRoom;
    // A second ExitRoom before the next poll therefore answers NotInRoom.
    LeaveRoom();
    m_Queue.push_back([this] { m_Events.ExitRoomComplete.Invoke(); });
    return VoiceResult::Success;
}

int32_t FakeVoiceChatSdk::SetLogLevel(int32_t levelWrite, int32_t levelPrint) {
    if (const auto scripted = Begin(Op::SetLogLevel, "SetLogLevel(" + std::to_string(levelWrite) + "," +
                                                         std::to_string(levelPrint) + ")"))
        return *scripted;
    // Both levels are checked before either is stored: (2, 5) answers InvalidArgument and changes
    // neither. No sign-in is needed.
    if (levelWrite < VoiceLogLevel::None || levelWrite > VoiceLogLevel::Verbose || levelPrint < VoiceLogLevel::None ||
        levelPrint > VoiceLogLevel::Verbose)
        return VoiceResult::InvalidArgument;
    m_LogLevelWrite = levelWrite;
    m_LogLevelPrint = levelPrint;
    return VoiceResult::Success;
}

std::vector<uint8_t> FakeVoiceChatSdk::GenAuthBuffer(int32_t appId, const std::string& roomId,
                                                     const std::string& openId, const std::string& authKey) {
    // Recorded directly because there is no Op for it, so SetResult cannot script it.
    m_Calls.push_back("GenAuthBuffer(" + std::to_string(appId) + "," + roomId + "," + openId + ")");
    // EnterRoom refuses an empty buffer with InvalidArgument.
    if (roomId.empty() || openId.empty() || authKey.empty()) return {};
    return ExpectedAuthBuffer(appId, roomId, openId, authKey);
}

int32_t FakeVoiceChatSdk::ChangeRoomType(int32_t roomType) {
    if (const auto scripted = Begin(Op::ChangeRoomType, "ChangeRoomType(" + std::to_string(roomType) + ")"))
        return *scripted;
    if (!m_InRoom) return VoiceResult::NotInRoom;
    // The type changes when the poll raises the event; until then GetRoomType gives the old one.
    QueueRoomTypeChanged(roomType);
    return VoiceResult::Success;
}

// Shared body of the four on/off operations; target is the member to set and name is what Calls()
// shows.
int32_t FakeVoiceChatSdk::Switch(Op op, const char* name, bool on, bool& target) {
    if (const auto scripted = Begin(op, std::string(name) + "(" + Flag(on) + ")")) return *scripted;
    if (!m_Initialised) return VoiceResult::NotInitialised;
    target = on;
    return VoiceResult::Success;
}

int32_t FakeVoiceChatSdk::EnableMic(bool on) { return Switch(Op::EnableMic, "EnableMic", on, m_MicOn); }
int32_t FakeVoiceChatSdk::EnableSpeaker(bool on) { return Switch(Op::EnableSpeaker, "EnableSpeaker", on, m_SpeakerOn); }
int32_t FakeVoiceChatSdk::EnableAudioSend(bool on) {
    return Switch(Op::EnableAudioSend, "EnableAudioSend", on, m_SendOn);
}
int32_t FakeVoiceChatSdk::EnableAudioRecv(bool on) {
    return Switch(Op::EnableAudioRecv, "EnableAudioRecv", on, m_RecvOn);
}

int32_t FakeVoiceChatSdk::Volume(Op op, const char* name, int32_t volume, int32_t& target) {
    if (const auto scripted = Begin(op, std::string(name) + "(" + std::to_string(volume) + ")")) return *scripted;
    if (!m_Initialised) return VoiceResult::NotInitialised;
    // Both ends are allowed: 0 and 200 are stored, while 201 answers InvalidArgument and keeps the
    // old volume.
    if (volume < kMinVolume || volume > kMaxVolume) return VoiceResult::InvalidArgument;
    target = volume;
    return VoiceResult::Success;
}

int32_t FakeVoiceChatSdk::SetMicVolume(int32_t volume) {
    return Volume(Op::SetMicVolume, "SetMicVolume", volume, m_MicVolume);
}
int32_t FakeVoiceChatSdk::SetSpeakerVolume(int32_t volume) {
    return Volume(Op::SetSpeakerVolume, "SetSpeakerVolume", volume, m_SpeakerVolume);
}

int32_t FakeVoiceChatSdk::AddAudioBlackList(const std::string& openId) {
    if (const auto scripted = Begin(Op::AddAudioBlackList, "AddAudioBlackList(" + openId + ")")) return *scripted;
    if (!m_Initialised) return VoiceResult::NotInitialised;
    if (openId.empty()) return VoiceResult::InvalidArgument;
    // Adding an id twice succeeds and keeps one entry, so one removal clears it and a second
    // answers NotInBlockList.
    m_BlockList.insert(openId);
    return VoiceResult::Success;
}

int32_t FakeVoiceChatSdk::RemoveAudioBlackList(const std::string& openId) {
    if (const auto scripted = Begin(Op::RemoveAudioBlackList, "RemoveAudioBlackList(" + openId + ")"))
        return *scripted;
    if (!m_Initialised) return VoiceResult::NotInitialised;
    if (m_BlockList.erase(openId) == 0) return VoiceResult::NotInBlockList;
    return VoiceResult::Success;
}

} // namespace KilnEngine::Voice
