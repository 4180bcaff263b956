#pragma once
// Shared helpers of the engine core tests: a fixture that drives frames on a
// fake clock with a clean engine, and behaviours that write their hooks into
// a shared log.

#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace KilnTests {

using namespace KilnEngine;

struct HookLog {
    std::vector<std::string> entries;

    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    void Clear() { entries.clear(); }
    // "a.Awake a.OnEnable ..." for readable failures.
    std::string Joined() const {
        std::string text;
        for (const auto& entry : entries) {
            if (!text.empty()) text += ' ';
            text += entry;
        }
        return text;
    }
    size_t Count(const std::string& entry) const {
        size_t n = 0;
        for (const auto& e : entries)
            if (e == entry) ++n;
        return n;
    }
};

// Records every hook as "<label>.<Hook>"; the actions let a test make a hook
// do something (create, destroy, toggle) at that moment.
class Recorder : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "Tests.Recorder";
    using Action = std::function<void(Recorder&)>;

    Recorder(HookLog* log, std::string label) : m_Log(log), m_Label(std::move(label)) {}

    void Awake() override { Hook("Awake", onAwake); }
    void OnEnable() override { Hook("OnEnable", onEnable); }
    void Start() override { Hook("Start", onStart); }
    void Update() override { Hook("Update", onUpdate); }
    void LateUpdate() override { Hook("LateUpdate", onLateUpdate); }
    void FixedUpdate() override { Hook("FixedUpdate", onFixedUpdate); }
    void OnDisable() override { Hook("OnDisable", onDisable); }
    void OnDestroy() override { Hook("OnDestroy", onDestroy); }
    void OnTransformParentChanged() override { Hook("OnTransformParentChanged", {}); }
    void OnApplicationFocus(bool focus) override { Hook(focus ? "Focus(true)" : "Focus(false)", {}); }
    void OnApplicationPause(bool paused) override { Hook(paused ? "Pause(true)" : "Pause(false)", {}); }
    void OnApplicationQuit() override { Hook("Quit", {}); }

    const std::string& label() const { return m_Label; }

    Action onAwake, onEnable, onStart, onUpdate, onLateUpdate, onFixedUpdate, onDisable, onDestroy;

private:
    void Hook(const char* hook, const Action& action) {
        if (m_Log) m_Log->Add(m_Label + "." + hook);
        if (action) action(*this);
    }

    HookLog* m_Log;
    std::string m_Label;
};

// Overrides only the non-frame hooks: it must cost nothing per frame.
class IdleRecorder : public MonoBehaviour {
public:
    IdleRecorder(HookLog* log, std::string label) : m_Log(log), m_Label(std::move(label)) {}
    void Awake() override { m_Log->Add(m_Label + ".Awake"); }
    void Start() override { m_Log->Add(m_Label + ".Start"); }
    void OnDestroy() override { m_Log->Add(m_Label + ".OnDestroy"); }

private:
    HookLog* m_Log;
    std::string m_Label;
};

// A clean engine on a fake clock, with the log captured, per test.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : frames(kFrameSeconds) {}

    static constexpr float kFrameSeconds = 0.1f;

    Ref<SceneObject> Make(const std::string& name, const Ref<SceneObject>& parent = nullptr) {
        Ref<SceneObject> object = SceneObject::Create(name);
        if (parent) object->transform()->SetParent(parent->transform(), false);
        return object;
    }
    Ref<Recorder> Record(const Ref<SceneObject>& object, const std::string& label) {
        return object->AddComponent<Recorder>(&log, label);
    }

    // Declared so the engine goes first on teardown, the log last.
    HookLog log;
    LogCapture capture;
    FrameDriver frames;
};

} // namespace KilnTests
