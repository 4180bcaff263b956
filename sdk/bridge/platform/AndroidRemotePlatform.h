#pragma once
// The native side on Android: the Java class
// "com.marlo.brenn.cross.kiln.KilnCrossAdapter" with its static "invoke",
// "consume" and "unref".
//
// Invoke calls "invoke" synchronously on the caller's thread and reads the
// String[] answer through its raw reference (every element's local reference
// deleted, the answer's handle released in every case). The consume poll,
// registered on the pump when the platform is made, fetches and dispatches
// every waiting message each frame on the main thread: type 1 calls a program
// object through the local platform, type 2 releases one; a failing dispatch
// is logged and the next message follows. UnRef queues a one-shot "unref" on
// the pump, from any thread.
//
// The debug log of an outgoing call names the method and the arguments'
// count and lengths, never their text (passwords, codes, tokens travel here).

#include "platform/android/AndroidJavaClass.h"
#include "sdk/bridge/api/IRemotePlatform.h"
#include "sdk/bridge/export/ICrossFacade.h"

#include <memory>
#include <mutex>

namespace Wendal::Platform {

class AndroidRemotePlatform : public Cross::Api::IRemotePlatform {
public:
    static constexpr const char* AdapterClassName = "com.marlo.brenn.cross.kiln.KilnCrossAdapter";
    static constexpr int32_t CallMessage = 1;
    static constexpr int32_t ReleaseMessage = 2;

    // A bridge over a new platform, without a preset program object.
    static std::shared_ptr<Cross::Export::ICrossFacade> Create();

    // Takes the class (java.lang.ClassNotFoundException without it) and
    // registers the consume poll; it first runs on the next frame.
    AndroidRemotePlatform();

    void SetLocalPlatform(std::shared_ptr<Cross::Api::ILocalPlatform> localPlatform) override;
    Cross::Api::InvokeResult Invoke(int64_t funcRef, const std::string& funcName,
                                    const Cross::Api::ArgStrings& args) override;
    void UnRef(int64_t objRef) override;

private:
    // What the poll and the queued releases share with the platform.
    struct Link {
        explicit Link(KilnEngine::AndroidJavaClass adapter) : _adapter(std::move(adapter)) {}
        KilnEngine::AndroidJavaClass _adapter;
        std::mutex lock; // guards LocalPlatform
        std::shared_ptr<Cross::Api::ILocalPlatform> LocalPlatform;
    };

    static bool ConsumePoll(Link& link);

    std::shared_ptr<Link> m_Link;
};

} // namespace Wendal::Platform
