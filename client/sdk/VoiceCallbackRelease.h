#pragma once
// LuaUtil.Dispose for the voice-chat service's callbacks: replacing one, or
// removing them all, lets go of the Lua function behind the old one. The Lua
// host lives above this layer and installs the real release when it
// registers the service for Lua; the default releases nothing (a callback
// made in C++ holds no Lua function). Main thread only.

#include "client/sdk/GmeVoiceCallbacks.h"

#include <memory>

namespace CustomSdk {

class IVoiceCallbackRelease {
public:
    virtual ~IVoiceCallbackRelease() = default;
    virtual void Dispose(const EnterRoomCallback& callback) = 0;
    virtual void Dispose(const ExitRoomCallback& callback) = 0;
    virtual void Dispose(const AudioMembersCallback& callback) = 0;
    virtual void Dispose(const RoomTypeChangedCallback& callback) = 0;
};

class VoiceCallbackRelease {
public:
    template <class Callback>
    static void Dispose(const Callback& callback) {
        if (!callback) return;
        if (const std::shared_ptr<IVoiceCallbackRelease> release = Get()) release->Dispose(callback);
    }
    static std::shared_ptr<IVoiceCallbackRelease> Get();
    // Null goes back to the default, which releases nothing.
    static void Set(std::shared_ptr<IVoiceCallbackRelease> release);
    static void Reset();
};

} // namespace CustomSdk
