#pragma once
// CustomSdk::ISdkService: what every platform service of the locator (CSdk)
// implements. The locator passes on the application's destroy, frame, pause
// and resume notices and calls nothing else. Main thread only.
//
// Not to be confused with the SDK facades' member-less marker of the same
// short name: that one lives in another namespace and is another type.

namespace CustomSdk {

class ISdkService {
public:
    virtual ~ISdkService() = default;

    virtual void OnDestroy() = 0;
    virtual void OnFrame() = 0;
    virtual void OnPause() = 0;
    virtual void OnResume() = 0;
};

} // namespace CustomSdk
