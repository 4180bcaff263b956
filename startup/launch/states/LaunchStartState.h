#pragma once
// Launch::LaunchStartState: where the launch proper begins. Reports the
// launch's start and itself, then:
//   - update mode: on to the user agreement in SDK mode, else straight to the
//     version check;
//   - otherwise, in the editor: the packaged "version.bin" (when there is one)
//     becomes the current version record, then the assets are prepared;
//   - otherwise, on web builds: "version.bin" is fetched beside the packaged
//     assets (KWRManager.Get, 10 attempts a second apart) and becomes the
//     current version record, then the assets are prepared; when every
//     attempt fails the launcher goes no further (logged);
//   - otherwise: the assets are prepared.
// Once the assets are ready: the first-run export on mobile platforms other
// than web builds, else the hand-over.

#include "startup/launch/LaunchState.h"

#include <string>

namespace Launch {

class LaunchStartState : public LaunchState {
    FSMING_TYPE_NAME(LaunchStartState, "Launch.LaunchStartState")

public:
    static constexpr int kWebRequestTimeoutMillis = 5000;
    static constexpr int kWebReadWriteTimeoutMillis = 6000;
    static constexpr int kWebRetryCount = 10;
    static constexpr int kWebRetryIntervalMs = 1000;
    static constexpr const char* kVersionFileUrlSuffix = "/version.bin";
    static constexpr const char* kUnreadableVersionLog = "LaunchStartState.Enter> version.bin does not parse, content:";
    static constexpr const char* kWebVersionFailedLog =
        "LaunchStartState.Enter> version.bin could not be fetched, url:";

    void Enter();

    // The web build's address of the packaged version file: "file://" is put
    // in front unless the folder already starts with "http" or "file".
    static std::string WebVersionFileUrl();

private:
    void ReadPackagedVersion();
    void FetchWebVersion();
    // The text as the current version record; false (logged) when it does not parse.
    static bool ApplyVersionText(const std::string& text);
    void PrepareAssets();
};

} // namespace Launch
