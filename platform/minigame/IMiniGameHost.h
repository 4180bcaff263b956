#pragma once
// KilnEngine::MiniGame::IMiniGameHost: a mini-game host's platform interface
// (WeChat's or Douyin's) as the client's host facades reach it - operations
// by name over HostValue, and the host's own named events. The real hosts
// are outside this program; a mini-game target installs its host on the
// facade (WXSdk::SetHost, DYSdk::SetHost), tests install FakeMiniGameHost.
//
// - Call answers at once: a value, or nullopt when the host has no answer
//   for the operation.
// - CallAsync answers at most once, on the main thread, in a later frame
//   (never inside the call), or never.
// - Events ("show", "hide", "touchEnd", ...) reach the one handler set, on
//   the main thread.

#include "platform/minigame/HostValue.h"

#include <functional>
#include <optional>
#include <string>

namespace KilnEngine::MiniGame {

class IMiniGameHost {
public:
    using Answer = std::function<void(const HostValue&)>;
    using EventHandler = std::function<void(const std::string& name, const HostArgs& args)>;

    virtual ~IMiniGameHost() = default;

    virtual std::optional<HostValue> Call(const std::string& operation, const HostArgs& args) = 0;
    virtual void CallAsync(const std::string& operation, const HostArgs& args, Answer answer) = 0;
    // Replaces the handler; null detaches it.
    virtual void SetEventHandler(EventHandler handler) = 0;
};

} // namespace KilnEngine::MiniGame
