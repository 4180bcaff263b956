/*
 * Answers a named operation from two maps: scripts set by the test come first, then handlers,
 * which the constructor installs for saving files and for audio. Call and CallAsync both record
 * the call and go through Lookup, so they agree on the answer and differ only in when it arrives.
 * Call ignores a script's frame count, while CallAsync waits that many frames on real-time timers.
 */
#include "platform/minigame/FakeMiniGameHost.h"

#include "kiln/engine/FrameTimers.h"

#include <algorithm>
#include <utility>

namespace KilnEngine::MiniGame {

namespace {

// Runs `done` `frames` frames from now (one frame at the least).
void AfterFrames(int frames, std::function<void()> done) {
    // Each zero-delay timer stands for one frame, so frames = 3 chains three timers: two that
    // re-arm with 2 and then 1, and a last one that runs done.
    if (frames <= 1) {
        FrameTimers::After(0.0, FrameTimeKind::Realtime, std::move(done));
        return;
    }
    FrameTimers::After(0.0, FrameTimeKind::Realtime,
                       [frames, done = std::move(done)]() mutable { AfterFrames(frames - 1, std::move(done)); });
}

} // namespace

FakeMiniGameHost::FakeMiniGameHost() {
    for (const char* operation : {"SaveFile", "SaveTexture", "SaveFileAsync"})
        Handle(operation, [this](const HostArgs& args) { return SaveFile(args); });
    // A handler receives only the arguments, so each one captures its own copy of the operation
    // name.
    for (const std::string& operation : FakeHostAudio::Operations())
        Handle(operation, [this, operation](const HostArgs& args) { return m_Audio.Handle(operation, args); });
}

void FakeMiniGameHost::Answer(const std::string& operation, HostValue value, int frames) {
    // Replaces any earlier script for the operation, silence included; a count of 0 or less
    // becomes 1, so the answer never arrives inside the call.
    m_Scripts[operation] = Script{std::move(value), std::max(frames, 1)};
}

// The stored entry has no Value, which is how Lookup tells scripted silence from an operation
// without a script.
void FakeMiniGameHost::NeverAnswer(const std::string& operation) { m_Scripts[operation] = Script{}; }

void FakeMiniGameHost::Handle(const std::string& operation, Handler handler) {
    m_Handlers[operation] = std::move(handler);
}

void FakeMiniGameHost::Raise(const std::string& name, HostArgs args) {
    if (m_Events) m_Events(name, args);
}

std::optional<FakeMiniGameHost::Script> FakeMiniGameHost::Lookup(const std::string& operation, const HostArgs& args) {
    auto scripted = m_Scripts.find(operation);
    if (scripted != m_Scripts.end()) {
        // Scripted silence ends the search here, so an installed handler is not run.
        if (!scripted->second.Value) return std::nullopt;
        return scripted->second;
    }
    auto handler = m_Handlers.find(operation);
    if (handler == m_Handlers.end()) return std::nullopt;
    std::optional<HostValue> value = handler->second(args);
    if (!value) return std::nullopt;
    return Script{std::move(value), 1};
}

std::optional<HostValue> FakeMiniGameHost::Call(const std::string& operation, const HostArgs& args) {
    // Recorded before the lookup, so calls left without an answer count too.
    m_Calls.push_back({operation, args, false});
    std::optional<Script> script = Lookup(operation, args);
    if (!script) return std::nullopt;
    return script->Value;
}

void FakeMiniGameHost::CallAsync(const std::string& operation, const HostArgs& args, IMiniGameHost::Answer answer) {
    m_Calls.push_back({operation, args, true});
    std::optional<Script> script = Lookup(operation, args);
    // Lookup has already run the handler, even when answer is null: SaveFileAsync stores its file
    // during the call and only its answer is delayed.
    if (!script || !answer) return;
    // The lambda shares the counter instead of holding this, so it can run after the host is
    // destroyed.
    AfterFrames(script->Frames, [answered = m_Answered, value = std::move(*script->Value), answer = std::move(answer)] {
        ++*answered;
        answer(value);
    });
}

size_t FakeMiniGameHost::CallCount(const std::string& operation) const {
    return static_cast<size_t>(
        std::count_if(m_Calls.begin(), m_Calls.end(), [&](const Record& call) { return call.Operation == operation; }));
}

std::optional<HostValue> FakeMiniGameHost::SaveFile(const HostArgs& args) {
    // With any count but three, all three readings stay empty and the check below answers null,
    // without indexing args.
    const std::string* name = args.size() == 3 ? args[0].AsText() : nullptr;
    const std::vector<uint8_t>* data = args.size() == 3 ? args[1].AsBytes() : nullptr;
    const std::optional<bool> overwrite = args.size() == 3 ? args[2].AsBool() : std::nullopt;
    // A null HostValue is still an answer and is delivered; nullopt would mean silence.
    if (!name || !data || !overwrite) return HostValue();
    std::string path = std::string(kFileRoot) + "/" + *name;
    if (m_Files.count(path) != 0 && !*overwrite) return HostValue();
    m_Files[path] = *data;
    return HostValue(std::move(path));
}

} // namespace KilnEngine::MiniGame
