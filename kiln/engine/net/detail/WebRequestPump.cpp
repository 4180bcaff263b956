/*
 * Drives the HTTP transfers in flight through one shared libcurl multi handle, stepped from a
 * frame-loop hook. Start enters a transfer in the active map; each PumpOnce completes what
 * FinishLater queued, steps libcurl, then passes the result of each ended transfer to its request.
 * Stop takes an entry out of the map, and the pump reads that absence as "no longer wanted". The
 * state has no lock, so all calls belong on one thread.
 */
#include "kiln/engine/net/detail/WebRequestPump.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/net/WebRequest.h"
#include "kiln/engine/net/WebRequestAsyncOperation.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KilnEngine::Networking::detail {

namespace {

struct PumpState {
    CURLM* multi = nullptr;
    // Raw pointers, so a request must leave through Stop before it dies.
    std::unordered_map<CURL*, WebRequest*> active;
    std::vector<std::weak_ptr<WebRequest>> finishLater;
    // 0 means no hook is installed.
    PlayerLoop::HookId hook = 0;
    bool inPerform = false;
};

// Built on first use; curl_global_init has to run before the multi handle is made.
PumpState& State() {
    // Never destroyed: requests may still be released during static teardown.
    static PumpState* s_State = [] {
        static std::once_flag s_Init;
        std::call_once(s_Init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        auto* state = new PumpState();
        state->multi = curl_multi_init();
        // curl_multi_setopt is variadic and reads a long for this option, so the constant must
        // keep that type.
        curl_multi_setopt(state->multi, CURLMOPT_MAX_HOST_CONNECTIONS, WebRequestPump::kMaxConnectionsPerHost);
        return state;
    }();
    return *s_State;
}

void EnsureHook(PumpState& state) {
    // An engine reset may have dropped the hook; putting it back each time
    // is cheap and keeps a single one.
    if (state.hook != 0) PlayerLoop::RemoveHook(state.hook);
    state.hook = PlayerLoop::AddUpdateHook(&WebRequestPump::PumpOnce);
}

} // namespace

void* WebRequestPump::Multi() {
    return State().multi;
}

bool WebRequestPump::Start(WebRequest& request, void* easyHandle) {
    PumpState& state = State();
    CURL* easy = static_cast<CURL*>(easyHandle);
    // The map entry and hook come only after libcurl accepts the handle, so a refusal leaves
    // nothing to undo.
    if (curl_multi_add_handle(state.multi, easy) != CURLM_OK) return false;
    state.active[easy] = &request;
    EnsureHook(state);
    return true;
}

void WebRequestPump::FinishLater(const std::shared_ptr<WebRequest>& request) {
    PumpState& state = State();
    state.finishLater.push_back(request);
    EnsureHook(state);
}

void WebRequestPump::Stop(WebRequest& request, void* easyHandle) {
    PumpState& state = State();
    CURL* easy = static_cast<CURL*>(easyHandle);
    auto it = state.active.find(easy);
    // Covers a transfer that never started and one PumpOnce has already taken out, so a repeated
    // Stop does nothing.
    if (it == state.active.end() || it->second != &request) return;
    state.active.erase(it);
    curl_multi_remove_handle(state.multi, easy);
}

bool WebRequestPump::InPerform() noexcept {
    return State().inPerform;
}

size_t WebRequestPump::ActiveCount() {
    return State().active.size();
}

void WebRequestPump::PumpOnce() {
    PumpState& state = State();

    if (!state.finishLater.empty()) {
        std::vector<std::weak_ptr<WebRequest>> due;
        // Completion handlers may call FinishLater again. Swapping the list out keeps that
        // push_back from invalidating this loop, and leaves the new entry for the next pump.
        due.swap(state.finishLater);
        for (const auto& weak : due)
            if (std::shared_ptr<WebRequest> request = weak.lock()) request->CompleteOperation();
    }
    // Tested after the completions above, so a request started by one of their handlers gets its
    // first step in this same call.
    if (state.active.empty()) return;

    int running = 0;
    // libcurl refuses to remove a handle from inside its own callbacks; code reached from one can
    // ask InPerform first.
    state.inPerform = true;
    const CURLMcode performed = curl_multi_perform(state.multi, &running);
    state.inPerform = false;
    if (performed != CURLM_OK) Debug::LogError(std::string("WebRequest: transfer step failed: ") + curl_multi_strerror(performed));

    // Collected first: finishing runs completion handlers, which may start,
    // abort or drop other requests.
    std::vector<std::pair<CURL*, CURLcode>> ended;
    // Handle and code are copied out because a message does not survive curl_multi_remove_handle.
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(state.multi, &left))
        if (message->msg == CURLMSG_DONE) ended.emplace_back(message->easy_handle, message->data.result);

    for (const auto& [easy, code] : ended) {
        // Looked up afresh for each entry: if A and B end in the same step and A's handler aborts
        // B, Stop has erased B and its code is dropped here.
        auto it = state.active.find(easy);
        if (it == state.active.end()) continue;
        WebRequest* request = it->second;
        state.active.erase(it);
        curl_multi_remove_handle(state.multi, easy);
        // Held across the completion: a handler may drop the last reference.
        std::shared_ptr<WebRequest> alive = request->weak_from_this().lock();
        request->FinishTransfer(static_cast<int>(code));
    }
}

void WebRequestPump::ResetForTests() {
    PumpState& state = State();
    std::vector<std::pair<CURL*, WebRequest*>> active(state.active.begin(), state.active.end());
    // Held while their operations let go of the handlers, which may hold the
    // last references to them.
    std::vector<std::shared_ptr<WebRequest>> ending;
    for (const auto& [easy, request] : active) {
        curl_multi_remove_handle(state.multi, easy);
        request->m_AbortRequested = true;
        if (std::shared_ptr<WebRequest> held = request->weak_from_this().lock()) ending.push_back(std::move(held));
    }
    // Queued requests are held so that their operations are abandoned below, but FinishWith is
    // called only for the active ones.
    for (const auto& weak : state.finishLater)
        if (std::shared_ptr<WebRequest> held = weak.lock()) ending.push_back(std::move(held));
    // Emptied before FinishWith runs, so a Stop reached from there finds no entry.
    state.active.clear();
    state.finishLater.clear();
    if (state.hook != 0) PlayerLoop::RemoveHook(state.hook);
    state.hook = 0;
    for (const auto& [easy, request] : active) {
        (void)easy;
        request->FinishWith(WebRequestResult::ConnectionError, WebRequest::kAbortedError);
    }
    // They will never complete: their handlers go without running.
    for (const auto& request : ending)
        if (std::shared_ptr<WebRequestAsyncOperation> operation = request->m_Operation.lock()) operation->Abandon();
}

} // namespace KilnEngine::Networking::detail
