/*
 * Lets tests drive the web, time and logging seams by hand. A web request and the test share one
 * State object: the test completes it through the requests list, or a script does so in advance,
 * and the code under test sees the result through the request it received. Creating SeamFakes
 * installs the three fakes, and its public pointers give the test access to what they recorded.
 */
#pragma once
// Test doubles of the seams: a scripted web GET, server-time settings that
// record what is written, and a catch log that keeps every text. Each one
// installs itself while it lives and puts the default back when it goes.

#include "support/CatchLogRecorder.h"

#include "foundation/seams/CatchLog.h"
#include "foundation/seams/ServerTimeSettings.h"
#include "foundation/seams/WebGet.h"
#include "kiln/engine/Time.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace FoundationTests {

class FakeWebGet final : public Foundation::Seams::IWebGet {
public:
    struct State {
        std::string url;
        int timeoutSeconds = 0;
        double startedAt = 0.0;
        bool done = false;
        bool succeeded = false;
        std::string text;
        std::string error;
        // Set when the code under test destroys its request, which lets a test check that requests
        // are let go.
        bool released = false;

        void Succeed(std::string body) {
            done = true;
            succeeded = true;
            text = std::move(body);
        }
        // Leaves succeeded at its initial false, so a request should be completed once, by either
        // Succeed or Fail.
        void Fail(std::string failure) {
            done = true;
            error = std::move(failure);
        }
    };

    // What the next requests do when made; without a script they stay pending.
    enum class Reply { Pending, Succeed, Fail };
    struct Scripted {
        Reply reply;
        std::string payload;
    };

    // Replies are queued and used up one per request, in the order they were added.
    void Script(Reply reply, std::string payload = {}) { m_Script.push_back({reply, std::move(payload)}); }
    // Every later request fails with this text.
    void FailAll(std::string error) { m_FailAll = std::move(error); }

    // Settles the state before returning, so a scripted reply is already done at the first IsDone
    // check. Queued replies take precedence over the FailAll text, which applies once the queue is
    // empty; with neither, the request stays pending until the test completes it.
    std::unique_ptr<Foundation::Seams::IWebGetRequest> Get(const std::string& url, int timeoutSeconds) override {
        auto state = std::make_shared<State>();
        state->url = url;
        state->timeoutSeconds = timeoutSeconds;
        // Records the engine clock at the moment of the request, so tests can check delays between
        // attempts.
        state->startedAt = KilnEngine::Time::realtimeSinceStartupAsDouble();
        if (!m_Script.empty()) {
            // Copied, because pop_front destroys the queue's element while its payload is still
            // needed.
            Scripted next = m_Script.front();
            m_Script.pop_front();
            if (next.reply == Reply::Succeed) state->Succeed(next.payload);
            if (next.reply == Reply::Fail) state->Fail(next.payload);
        } else if (!m_FailAll.empty()) {
            state->Fail(m_FailAll);
        }
        // The list shares ownership, so the state can still be inspected after the caller has
        // destroyed its request.
        requests.push_back(state);
        return std::make_unique<Request>(state);
    }

    std::vector<std::shared_ptr<State>> requests;

private:
    // A view onto the shared state that copies nothing at creation, so a later Succeed or Fail by
    // the test shows up on the next poll.
    class Request final : public Foundation::Seams::IWebGetRequest {
    public:
        explicit Request(std::shared_ptr<State> state) : m_State(std::move(state)) {}
        ~Request() override { m_State->released = true; }
        bool IsDone() const override { return m_State->done; }
        bool Succeeded() const override { return m_State->succeeded; }
        std::string Text() const override { return m_State->text; }
        std::string Error() const override { return m_State->error; }

    private:
        std::shared_ptr<State> m_State;
    };

    std::deque<Scripted> m_Script;
    // Empty means that no blanket failure is set, so FailAll with an empty text leaves requests
    // pending.
    std::string m_FailAll;
};

class FakeServerTimeSettings final : public Foundation::Seams::IServerTimeSettings {
public:
    std::vector<std::string> TimeServers() const override { return timeServers; }
    // Only appends to written; neither the engine clock nor any other time source is changed.
    void SetUtcNow(int32_t unixSeconds) override { written.push_back(unixSeconds); }

    std::vector<std::string> timeServers;
    std::vector<int32_t> written;
};

using RecordingCatchLog = KilnTests::CatchLogRecorder;

// Installs the three fakes for one test.
struct SeamFakes {
    SeamFakes()
        : web(std::make_shared<FakeWebGet>()),
          settings(std::make_shared<FakeServerTimeSettings>()),
          catchLog(std::make_shared<RecordingCatchLog>()) {
        Foundation::Seams::WebGet::Set(web);
        Foundation::Seams::ServerTimeSettings::Set(settings);
        Foundation::Seams::CatchLog::Set(catchLog);
    }
    // Restores the defaults, not whatever was installed before, so two overlapping instances would
    // disturb each other.
    ~SeamFakes() {
        Foundation::Seams::WebGet::Reset();
        Foundation::Seams::ServerTimeSettings::Reset();
        Foundation::Seams::CatchLog::Reset();
    }
    // Copying is barred because the copy's destructor would reset the seams while the original was
    // still in use.
    SeamFakes(const SeamFakes&) = delete;
    SeamFakes& operator=(const SeamFakes&) = delete;

    std::shared_ptr<FakeWebGet> web;
    std::shared_ptr<FakeServerTimeSettings> settings;
    std::shared_ptr<RecordingCatchLog> catchLog;
};

} // namespace FoundationTests
