/*
 * Hands a non-empty receive callback to the installed release, which sits in a function-local
 * static made on first use. An empty callback or an empty slot ends the call with nothing done.
 */
#include "client/gameserver/seams/RecvCallbackRelease.h"

#include <utility>

namespace Manager {

namespace {
std::shared_ptr<IRecvCallbackRelease>& Release() {
    static std::shared_ptr<IRecvCallbackRelease> s_Release;
    return s_Release;
}
} // namespace

void RecvCallbackRelease::Dispose(const OnRecvDelegate& callback) {
    if (!callback) return;
    if (const std::shared_ptr<IRecvCallbackRelease>& release = Release()) release->Dispose(callback);
}

void RecvCallbackRelease::Set(std::shared_ptr<IRecvCallbackRelease> release) { Release() = std::move(release); }

void RecvCallbackRelease::Reset() { Release().reset(); }

} // namespace Manager
