#pragma once
// A scriptable stand-in of a mini-game host (WeChat's or Douyin's platform
// interface). Each operation name can be scripted with an answer (for
// CallAsync: after a number of frames) or with silence; scripted answers
// stay for every later call. An operation nobody scripted goes to its
// section's handler when one is installed, else it has no answer (Call gives
// nullopt, CallAsync never answers). Every call is recorded, events are
// raised by the test, and files live in memory.
//
//   auto host = std::make_shared<FakeMiniGameHost>();
//   host->Answer("GetLaunchQueryInfo", "{\"a\":1}");
//   host->Answer("OpenPage", HostValue::List({true}), 3); // three frames later
//   host->NeverAnswer("JudgeDevicePerformance");
//   Sdk::Wechat::WXSdk::SetHost(host);
//   host->Raise("show", {"q=1", "1001", "feed"});
//
// Sections: the file section below is built in ("SaveFile", "SaveTexture",
// "SaveFileAsync" take a name, bytes and an override flag and answer the
// saved path under kFileRoot, or null when the file exists and may not be
// overwritten). The audio section (FakeHostAudio) is built in too. More
// sections join through Handle.
//
// Main thread only. Pending answers hold what they need, so they still
// arrive when the fake is gone.

#include "platform/minigame/FakeHostAudio.h"
#include "platform/minigame/IMiniGameHost.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KilnEngine::MiniGame {

class FakeMiniGameHost : public IMiniGameHost {
public:
    static constexpr const char* kFileRoot = "minigame://usr";

    struct Record {
        std::string Operation;
        HostArgs Args;
        bool Async = false;
    };
    // A section's answer to one operation; nullopt for none.
    using Handler = std::function<std::optional<HostValue>(const HostArgs& args)>;

    FakeMiniGameHost();

    // `frames` (at least 1) counts the frames before an asynchronous answer.
    void Answer(const std::string& operation, HostValue value, int frames = 1);
    void NeverAnswer(const std::string& operation);
    void Handle(const std::string& operation, Handler handler);
    // Delivers an event to the handler now (nothing without one).
    void Raise(const std::string& name, HostArgs args = {});

    std::optional<HostValue> Call(const std::string& operation, const HostArgs& args) override;
    void CallAsync(const std::string& operation, const HostArgs& args, IMiniGameHost::Answer answer) override;
    void SetEventHandler(EventHandler handler) override { m_Events = std::move(handler); }

    const std::vector<Record>& Calls() const noexcept { return m_Calls; }
    size_t CallCount(const std::string& operation) const;
    bool HasEventHandler() const noexcept { return static_cast<bool>(m_Events); }
    // The saved files by their full path.
    const std::map<std::string, std::vector<uint8_t>>& Files() const noexcept { return m_Files; }
    const FakeHostAudio& Audio() const noexcept { return m_Audio; }
    // Asynchronous answers delivered so far.
    int Answered() const noexcept { return *m_Answered; }

private:
    struct Script {
        std::optional<HostValue> Value; // none: never answers
        int Frames = 1;
    };

    // The answer and its delay, or nullopt for silence.
    std::optional<Script> Lookup(const std::string& operation, const HostArgs& args);
    std::optional<HostValue> SaveFile(const HostArgs& args);

    std::map<std::string, Script> m_Scripts;
    std::map<std::string, Handler> m_Handlers;
    std::map<std::string, std::vector<uint8_t>> m_Files;
    FakeHostAudio m_Audio;
    std::vector<Record> m_Calls;
    EventHandler m_Events;
    std::shared_ptr<int> m_Answered = std::make_shared<int>(0);
};

} // namespace KilnEngine::MiniGame
