/*
 * Does the link's work that does not depend on an answer's type: swapping the host, moving work to
 * the main thread and logging faults for the header's templates.
 */
#include "client/minigame/HostLink.h"

#include "foundation/manager/DelegateManager.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/Debug.h"

#include <exception>

namespace Sdk {

void HostLink::Set(std::shared_ptr<IMiniGameHost> host, EventHandler events) {
    // Other owners may keep the old host alive, so its handler is cleared before the pointer is
    // dropped.
    if (m_Host) m_Host->SetEventHandler(nullptr);
    m_Host = std::move(host);
    m_Logged.clear();
    if (m_Host) m_Host->SetEventHandler(std::move(events));
}

void HostLink::OnMainThread(std::function<void()> work) {
    using System::Threading::MainThread;
    // With no main thread set, the work runs at once on the calling thread.
    if (!MainThread::IsSet() || MainThread::IsMainThread()) {
        work();
        return;
    }
    DelegateManager::Add(System::Action<>(std::move(work)));
}

// Call it inside a catch block: elsewhere current_exception is null.
void HostLink::LogCallbackFault() { KilnEngine::Debug::LogException(std::current_exception()); }

void HostLink::LogOnce(const std::string& operation, const char* fault, const std::string& reason) {
    // The key joins operation and fault, as in "OpenPage/none", so an operation can log a missing
    // and an ill-typed answer once each.
    if (!m_Logged.insert(operation + "/" + fault).second) return;
    KilnEngine::Debug::LogError(m_Facade + "." + operation + ", " + reason);
}

void HostLink::NoAnswer(const std::string& operation) { LogOnce(operation, "none", "no host answer: default used"); }

void HostLink::IllTyped(const std::string& operation, const HostValue& answer) {
    LogOnce(operation, "kind", std::string("host answer of kind ") + KilnEngine::MiniGame::KindName(answer.kind()) +
                           " does not fit: default used");
}

void HostLink::Twice(const std::string& operation) {
    LogOnce(operation, "twice", "host answered twice: later answer dropped");
}

void HostLink::BadEvent(const std::string& name, const HostArgs& args) {
    LogOnce("event " + name, "kind", "host event with " + std::to_string(args.size()) + " ill-typed arguments ignored");
}

} // namespace Sdk
