#pragma once
// KilnEngine::MiniGame: the mini-game hosts' ads as the in-process SDK
// reaches them. A host makes one ad object per ad unit and kind (rewarded or
// interstitial); the object loads (answered ready or with an error), shows
// (answered watched to the end, closed early, or failed) and is destroyed.
// A shown ad must be loaded again before it can be shown again. The real
// hosts are outside this program; a target installs its hosts through
// MiniGameAds, tests install FakeMiniGameAds.
//
// Every answer comes once, on the main thread, in a later frame (never inside
// the call).

#include <functional>
#include <memory>
#include <string>

namespace KilnEngine::MiniGame {

enum class AdHost { WeChat, Douyin };
enum class AdKind { Rewarded, Interstitial };

struct AdLoadAnswer {
    bool Ready = false;
    int Code = 0;
    std::string Message;
};

struct AdShowAnswer {
    enum class Outcome { Watched, ClosedEarly, Failed };

    Outcome Result = Outcome::Failed;
    int Code = 0;
    std::string Message;
};

class IMiniGameAd {
public:
    virtual ~IMiniGameAd() = default;
    virtual AdKind Kind() const = 0;
    virtual const std::string& UnitId() const = 0;
    // `done` is called at most once, on the main thread, in a later frame.
    virtual void Load(std::function<void(const AdLoadAnswer&)> done) = 0;
    virtual void Show(std::function<void(const AdShowAnswer&)> done) = 0;
    // Later loads and shows of a destroyed ad fail.
    virtual void Destroy() = 0;
};

class IMiniGameAds {
public:
    virtual ~IMiniGameAds() = default;
    virtual std::shared_ptr<IMiniGameAd> CreateAd(AdKind kind, const std::string& unitId) = 0;
};

// The installed ads of each host; null when the target has none.
class MiniGameAds {
public:
    static std::shared_ptr<IMiniGameAds> Of(AdHost host);
    static void Set(AdHost host, std::shared_ptr<IMiniGameAds> ads);
    static void ResetForTests();
};

} // namespace KilnEngine::MiniGame
