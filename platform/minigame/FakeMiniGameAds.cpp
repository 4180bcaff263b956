/*
 * Plays a host's ad service from queues of scripts kept per ad unit. The script methods fill the
 * queues, CreateAd hands out ad objects, and a Load or Show that is accepted takes the next script
 * and passes its answer to FrameTimers. The queues and the call log belong to the host object, so
 * two ads of the same unit draw from one queue. What an ad itself shares with its pending answers
 * is a small state block.
 */
#include "platform/minigame/FakeMiniGameAds.h"

#include "kiln/engine/FrameTimers.h"

#include <algorithm>
#include <utility>

namespace KilnEngine::MiniGame {

namespace {

template <class Script>
Script TakeNext(std::deque<Script>& scripts, Script fallback) {
    // The fallback is returned without being stored, so a script pushed later takes effect at the
    // next call.
    if (scripts.empty()) return fallback;
    Script script = scripts.front();
    // The last script is kept for reuse: with A and B queued, four calls give A, B, B, B.
    if (scripts.size() > 1) scripts.pop_front();
    return script;
}

template <class Answer>
void AnswerLater(double delaySeconds, Answer answer, std::function<void(const Answer&)> done) {
    // Without a callback there is nobody to tell, so no timer is started.
    if (!done) return;
    // The answer and the callback are moved into the timer's function because the caller's own
    // copies are gone by the time it runs.
    FrameTimers::After(delaySeconds, FrameTimeKind::Realtime, [answer = std::move(answer), done = std::move(done)] { done(answer); });
}

AdShowAnswer ShowFailure(const char* message) {
    AdShowAnswer answer;
    answer.Result = AdShowAnswer::Outcome::Failed;
    answer.Code = -1;
    answer.Message = message;
    return answer;
}

} // namespace

// One ad object of the fake host. It holds its host weakly: the host's
// scripts are read at each call, and a host dropped by the test fails calls.
class FakeMiniGameAds::Ad : public IMiniGameAd {
public:
    Ad(std::weak_ptr<FakeMiniGameAds> host, AdKind kind, std::string unitId)
        : m_Host(std::move(host)), m_Kind(kind), m_UnitId(std::move(unitId)) {}

    AdKind Kind() const override { return m_Kind; }
    const std::string& UnitId() const override { return m_UnitId; }

    void Load(std::function<void(const AdLoadAnswer&)> done) override {
        auto host = m_Host.lock();
        // A dropped host and a destroyed ad look the same to the caller. Such a call is not logged
        // and takes no script.
        if (!host || m_State->destroyed) {
            AnswerLater(0.0, AdLoadAnswer{false, -1, kDestroyed}, std::move(done));
            return;
        }
        host->m_Calls.push_back("load:" + m_UnitId);
        const LoadScript script = host->NextLoad(m_UnitId);
        // Leaves before the generation is raised, so an earlier load still waiting for its answer
        // can still mark the ad loaded.
        if (script.Never) return;
        // Only the newest load decides whether the object is loaded.
        const int generation = ++m_State->generation;
        // Wrapped even when done is empty, since the loaded flag must be updated anyway. If one
        // load takes 2 seconds and a second one 0.5, the second sets the flag; the first still
        // reports to its callback but no longer touches it.
        AnswerLater<AdLoadAnswer>(script.DelaySeconds, script.Answer, [state = m_State, generation, done](const AdLoadAnswer& answer) {
            // Updated before the callback, so the callback may call Show straight away.
            if (!state->destroyed && state->generation == generation) state->loaded = answer.Ready;
            if (done) done(answer);
        });
    }

    void Show(std::function<void(const AdShowAnswer&)> done) override {
        auto host = m_Host.lock();
        if (!host || m_State->destroyed) {
            AnswerLater(0.0, ShowFailure(kDestroyed), std::move(done));
            return;
        }
        host->m_Calls.push_back("show:" + m_UnitId);
        // The refused show is logged but takes no script; the next script waits for a show of a
        // loaded ad.
        if (!m_State->loaded) {
            AnswerLater(0.0, ShowFailure(kNotLoaded), std::move(done));
            return;
        }
        // A shown ad is spent, whatever the outcome.
        m_State->loaded = false;
        const ShowScript script = host->NextShow(m_UnitId);
        if (script.Never) return;
        AnswerLater(script.DelaySeconds, script.Answer, std::move(done));
    }

    void Destroy() override {
        if (m_State->destroyed) return;
        // Pending answers still reach their callbacks after this; the flag only stops a late load
        // from marking the ad loaded.
        m_State->destroyed = true;
        m_State->loaded = false;
        // The early return above means a repeated Destroy is logged once. With the host gone there
        // is no log to write to.
        if (auto host = m_Host.lock()) host->m_Calls.push_back("destroy:" + m_UnitId);
    }

private:
    // Shared with pending answers, which may outlive the object.
    struct State {
        bool loaded = false;
        bool destroyed = false;
        int generation = 0;
    };

    std::weak_ptr<FakeMiniGameAds> m_Host;
    AdKind m_Kind;
    std::string m_UnitId;
    std::shared_ptr<State> m_State = std::make_shared<State>();
};

void FakeMiniGameAds::PushLoad(const std::string& unitId, LoadScript script) { m_Loads[unitId].push_back(std::move(script)); }
void FakeMiniGameAds::PushShow(const std::string& unitId, ShowScript script) { m_Shows[unitId].push_back(std::move(script)); }

void FakeMiniGameAds::LoadReady(const std::string& unitId, double delaySeconds) {
    PushLoad(unitId, LoadScript{AdLoadAnswer{true, 0, ""}, delaySeconds, false});
}

void FakeMiniGameAds::LoadError(const std::string& unitId, int code, std::string message, double delaySeconds) {
    PushLoad(unitId, LoadScript{AdLoadAnswer{false, code, std::move(message)}, delaySeconds, false});
}

// The empty answer is not read, because Load returns as soon as it sees the Never flag.
void FakeMiniGameAds::LoadNever(const std::string& unitId) { PushLoad(unitId, LoadScript{{}, 0.0, true}); }

void FakeMiniGameAds::ShowWatched(const std::string& unitId, double delaySeconds) {
    PushShow(unitId, ShowScript{AdShowAnswer{AdShowAnswer::Outcome::Watched, 0, ""}, delaySeconds, false});
}

void FakeMiniGameAds::ShowClosedEarly(const std::string& unitId, double delaySeconds) {
    PushShow(unitId, ShowScript{AdShowAnswer{AdShowAnswer::Outcome::ClosedEarly, 0, ""}, delaySeconds, false});
}

void FakeMiniGameAds::ShowError(const std::string& unitId, int code, std::string message, double delaySeconds) {
    PushShow(unitId, ShowScript{AdShowAnswer{AdShowAnswer::Outcome::Failed, code, std::move(message)}, delaySeconds, false});
}

void FakeMiniGameAds::ShowNever(const std::string& unitId) { PushShow(unitId, ShowScript{{}, 0.0, true}); }

std::shared_ptr<IMiniGameAd> FakeMiniGameAds::CreateAd(AdKind kind, const std::string& unitId) {
    m_Calls.push_back(std::string("create:") + (kind == AdKind::Rewarded ? "rewarded:" : "interstitial:") + unitId);
    // weak_from_this is empty unless a shared_ptr owns this object, and then every load and show
    // of the ad would fail with kDestroyed.
    return std::make_shared<Ad>(weak_from_this(), kind, unitId);
}

int FakeMiniGameAds::Count(const std::string& call) const {
    // Compares whole entries, so counting "load:unit-1" leaves out "load:unit-10".
    return static_cast<int>(std::count(m_Calls.begin(), m_Calls.end(), call));
}

FakeMiniGameAds::LoadScript FakeMiniGameAds::NextLoad(const std::string& unitId) {
    // Indexing adds an empty queue for a unit not seen before, which TakeNext treats as nothing
    // scripted.
    return TakeNext(m_Loads[unitId], LoadScript{AdLoadAnswer{false, -1, kNothingScripted}, 0.0, false});
}

FakeMiniGameAds::ShowScript FakeMiniGameAds::NextShow(const std::string& unitId) {
    return TakeNext(m_Shows[unitId], ShowScript{ShowFailure(kNothingScripted), 0.0, false});
}

} // namespace KilnEngine::MiniGame
