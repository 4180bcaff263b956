/*
 * Runs a LuaClient as a component on a scene object and steps the engine frame by frame to check
 * start-up, per-frame beats, coroutine waits, error logging and shutdown. The recording subclass
 * notes each start-up step and, except in Bind, passes it on to the base class. Init has to come
 * first in a test, since the Lua state and the looper are used from then on. FrameDriver then
 * supplies the frames in which the looper raises the beats, and the tests read the outcome from
 * Lua globals or the captured log.
 */
#include "LuaTestSupport.h"

#include "luart/LuaClient.h"
#include "luart/LuaLooper.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameDriver.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace LuaTests;
using namespace LuaInterface;
using namespace KilnEngine;

namespace {

constexpr float kFrameSeconds = 0.1f;

// Records the start-up steps and runs a "Main" that counts the beats.
class RecordingClient : public LuaClient {
public:
    explicit RecordingClient(std::vector<std::string>* steps) : m_Steps(steps) {}

protected:
    LuaFileUtils& InitLoader() override {
        m_Steps->push_back("InitLoader");
        return LuaClient::InitLoader();
    }
    void OpenLibs() override {
        m_Steps->push_back("OpenLibs");
        LuaClient::OpenLibs();
    }
    void OpenCJson() override {
        m_Steps->push_back("OpenCJson");
        LuaClient::OpenCJson();
    }
    void Bind() override { m_Steps->push_back("Bind"); }
    void LoadLuaFiles() override {
        m_Steps->push_back("LoadLuaFiles");
        LuaClient::LoadLuaFiles();
    }
    void OnLoadFinished() override {
        m_Steps->push_back("OnLoadFinished");
        LuaClient::OnLoadFinished();
    }
    void StartMain() override {
        m_Steps->push_back("StartMain");
        // The globals and Main must exist before the base StartMain runs, because that is where
        // Main adds the beat handlers. The first handler is added with beats as its self, while
        // lastDt is a plain global that keeps the latest frame time.
        luaState()->DoString(R"(
            beats = { update = 0, late = 0, fixed = 0 }
            quits = 0
            function Main()
                UpdateBeat:Add(function(self, dt) self.update = self.update + 1; lastDt = dt end, beats)
                LateUpdateBeat:Add(function() beats.late = beats.late + 1 end)
                FixedUpdateBeat:Add(function() beats.fixed = beats.fixed + 1 end)
            end
            function OnApplicationQuit() quits = quits + 1 end
        )");
        LuaClient::StartMain();
    }

private:
    std::vector<std::string>* m_Steps;
};

class LuaClientRun : public ::testing::Test {
protected:
    LuaClientRun() : frames(kFrameSeconds) {
        // The file utilities are a shared instance, so they are reset before the search path is
        // added; the other order would lose the path that Init needs to find the Lua files.
        LuaFileUtils::ResetInstance();
        LuaException::ResetHook();
        LuaFileUtils::Instance().AddSearchPath(StreamingRoot());
        Time::set_fixedDeltaTime(kFrameSeconds);
        host = SceneObject::Create("lua host");
        client = host->AddComponent<RecordingClient>(&steps);
    }
    ~LuaClientRun() override {
        Object::DestroyImmediate(host);
        LuaClient::ResetInstance();
        LuaFileUtils::ResetInstance();
    }
    double Global(const char* expression) {
        lua_State* L = client->luaState()->L();
        const std::string chunk = std::string("return ") + expression;
        luaL_loadstring(L, chunk.c_str());
        lua_pcall(L, 0, 1, 0);
        // lua_tonumber gives 0 for nil or for a non-numeric error message, so a mistyped
        // expression reads as 0. It needs a live Lua state, so it can't be used after shutdown.
        const double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    LogCapture capture;
    FrameDriver frames;
    std::vector<std::string> steps;
    Ref<SceneObject> host;
    Ref<RecordingClient> client;
};

TEST_F(LuaClientRun, StartUpRunsTheStepsInOrderAndTheLooperRaisesTheBeats) {
    client->Init();
    EXPECT_EQ(::testing::PrintToString(steps),
              ::testing::PrintToString(std::vector<std::string>{"InitLoader", "OpenLibs", "OpenCJson", "Bind",
                                                                "LoadLuaFiles", "OnLoadFinished", "StartMain"}));
    ASSERT_TRUE(client->looper());
    EXPECT_EQ(LuaClient::Instance(), client.TryGet());
    frames.Step(3);
    EXPECT_EQ(Global("beats.update"), 3);
    EXPECT_EQ(Global("beats.late"), 3);
    // Fixed updates run on accumulated time, so rounding may leave the third one due just after
    // the third frame. Hence at least 2 and not exactly 3.
    EXPECT_GE(Global("beats.fixed"), 2);
    EXPECT_NEAR(Global("lastDt"), kFrameSeconds, 1e-6);
}

TEST_F(LuaClientRun, WaitHelpersResumeOnTheBeats) {
    client->Init();
    client->luaState()->DoString(R"(
        log = {}
        coroutine.start(function()
            coroutine.step()
            log[#log + 1] = 'step'
            coroutine.wait(0.25)
            log[#log + 1] = 'wait'
        end)
    )");
    // The first frame resumes coroutine.step and starts the 0.25 second wait. Two more frames
    // bring 0.2 seconds, which is too little; the fourth frame makes 0.3 and the wait ends.
    frames.Step();
    EXPECT_EQ(Global("#log"), 1);
    frames.Step(2);
    EXPECT_EQ(Global("#log"), 1);
    frames.Step();
    EXPECT_EQ(Global("#log"), 2);
}

TEST_F(LuaClientRun, UpdateErrorsAreLoggedAndSkipTheCollectionStep) {
    client->Init();
    LuaState* state = client->luaState();
    state->DoString("UpdateBeat:Add(function() error('beat failed') end)");
    { auto dropped = state->GetFunction("Main"); }
    // Dropping the function handle queues its reference for release instead of freeing it at once.
    // The queue is emptied in the collection step, so an unchanged count after the failing frame
    // shows that the step was skipped.
    const size_t pending = state->PendingReleaseCount();
    ASSERT_GT(pending, 0u);
    frames.Step();
    EXPECT_EQ(capture.Count(LogType::Exception, "beat failed"), 1u);
    EXPECT_EQ(state->PendingReleaseCount(), pending);
    EXPECT_EQ(Global("beats.update"), 1); // the other handlers still ran
}

// The count lives in C++ because shutdown closes the Lua state, and a Lua global could no longer
// be read afterwards.
int s_Quits = 0;
int CountQuit(lua_State*) {
    ++s_Quits;
    return 0;
}

TEST_F(LuaClientRun, QuitAndDestroyShutDownOnce) {
    s_Quits = 0;
    client->Init();
    lua_register(client->luaState()->L(), "countQuit", CountQuit);
    client->luaState()->DoString("function OnApplicationQuit() countQuit() end");
    client->OnApplicationQuit();
    EXPECT_EQ(client->luaState(), nullptr);
    EXPECT_FALSE(client->looper());
    client->Destroy(); // nothing left to do
    Object::DestroyImmediate(client);
    EXPECT_EQ(s_Quits, 1);
    // A frame after the shutdown must pass without a looper or Lua state to call into.
    frames.Step();
}

TEST_F(LuaClientRun, AFailingQuitHandlerIsReportedAndTheShutdownGoesOn) {
    client->Init();
    int notified = 0;
    LuaException::SetHook([&](const LuaException&) { ++notified; });
    // Replaces the quit handler defined in StartMain, so the error arises in the middle of
    // Destroy. The state must still be gone afterwards, with one hook call and one log entry for
    // the failure.
    client->luaState()->DoString("function OnApplicationQuit() error('quit handler failed') end");
    client->Destroy();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(capture.Count(LogType::Exception, "quit handler failed"), 1u);
    EXPECT_EQ(client->luaState(), nullptr);
}

} // namespace
