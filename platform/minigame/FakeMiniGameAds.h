#pragma once
// A scriptable stand-in of a mini-game host's ads. Load and show answers are
// scripted per ad unit and taken one per call in order; the last one stays
// for the calls after it. With nothing scripted a load fails ("no ad
// scripted") and so does a show. A show of an ad that is not loaded (never
// loaded, or already shown) fails ("ad not loaded"); a destroyed ad fails
// every call ("ad destroyed"). Every call is recorded. Main thread only.
//
//   auto douyin = std::make_shared<FakeMiniGameAds>();
//   douyin->LoadReady("unit-1", /*delay*/ 1.0);
//   douyin->ShowWatched("unit-1");
//   MiniGameAds::Set(AdHost::Douyin, douyin);

#include "platform/minigame/MiniGameAds.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KilnEngine::MiniGame {

class FakeMiniGameAds : public IMiniGameAds, public std::enable_shared_from_this<FakeMiniGameAds> {
public:
    static constexpr const char* kNothingScripted = "no ad scripted";
    static constexpr const char* kNotLoaded = "ad not loaded";
    static constexpr const char* kDestroyed = "ad destroyed";

    struct LoadScript {
        AdLoadAnswer Answer;
        double DelaySeconds = 0.0;
        bool Never = false;
    };
    struct ShowScript {
        AdShowAnswer Answer;
        double DelaySeconds = 0.0;
        bool Never = false;
    };

    void LoadReady(const std::string& unitId, double delaySeconds = 0.0);
    void LoadError(const std::string& unitId, int code, std::string message, double delaySeconds = 0.0);
    void LoadNever(const std::string& unitId);
    void ShowWatched(const std::string& unitId, double delaySeconds = 0.0);
    void ShowClosedEarly(const std::string& unitId, double delaySeconds = 0.0);
    void ShowError(const std::string& unitId, int code, std::string message, double delaySeconds = 0.0);
    void ShowNever(const std::string& unitId);
    void PushLoad(const std::string& unitId, LoadScript script);
    void PushShow(const std::string& unitId, ShowScript script);

    std::shared_ptr<IMiniGameAd> CreateAd(AdKind kind, const std::string& unitId) override;

    // "create:<kind>:<unit>", "load:<unit>", "show:<unit>", "destroy:<unit>"
    // with kind "rewarded" or "interstitial", in call order.
    const std::vector<std::string>& Calls() const noexcept { return m_Calls; }
    int Count(const std::string& call) const;

private:
    class Ad;
    LoadScript NextLoad(const std::string& unitId);
    ShowScript NextShow(const std::string& unitId);

    std::map<std::string, std::deque<LoadScript>> m_Loads;
    std::map<std::string, std::deque<ShowScript>> m_Shows;
    std::vector<std::string> m_Calls;
};

} // namespace KilnEngine::MiniGame
