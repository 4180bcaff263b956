/*
 * Fetches a file over the web, then walks its length-prefixed frames in a coroutine that hands
 * them to the NetworkManager. Download picks the layout and starts OnDecode once the request has
 * succeeded; OnDecode calls Decode repeatedly, waiting for the end of the frame between batches.
 * Decode moves the offset that OnDecode keeps, and its final value tells a fully consumed file
 * from one that broke off.
 */
#include "client/gameserver/PlaybackManager.h"

#include "client/gameserver/Converter.h"
#include "client/web/KWRManager.h"
#include "foundation/manager/ManagerBuilder.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/net/WebRequest.h"

#include <exception>
#include <utility>

namespace Manager {

namespace {
bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

void PlaybackManager::Download(const std::string& url, Callback callback, BeforeDecode onBeforeDecode) {
    // Tested on the bare address, since the time query appended below would hide the suffix.
    const bool isNewVer = EndsWith(url, NEW_LAYOUT_SUFFIX);
    const std::string address = System::Format(kUrlFormat, url, System::Clock::UtcNowSeconds());
    KilnEngine::Ref<PlaybackManager> self(this);
    auto onDone = [self, isNewVer, callback, onBeforeDecode](std::shared_ptr<KilnEngine::Networking::WebRequest> request) {
        const bool ok = request && request->result() == KilnEngine::Networking::WebRequestResult::Success &&
                        request->downloadHandler() && !request->downloadHandler()->data().empty();
        if (!ok) {
            if (callback) callback(false);
            return;
        }
        // Asked only after a successful download, so a failed one reports false without consulting
        // it.
        if (onBeforeDecode && !onBeforeDecode()) return;
        if (!self) return;
        // The request is disposed after this callback: keep a copy.
        auto data = std::make_shared<const std::vector<uint8_t>>(request->downloadHandler()->data());
        self->StartCoroutine(self->OnDecode(std::move(data), isNewVer, callback));
    };
    ManagerBuilder::Get<KWRManager>()->Get(address, onDone, kRequestTimeoutMillis, kReadWriteTimeoutMillis, kRetryCount,
                                            kRetryIntervalMillis);
}

bool PlaybackManager::Decode(NetworkManager& networkMgr, std::span<const uint8_t> buffer, bool isNewVer, int& offset) {
    const size_t headerLength = static_cast<size_t>(isNewVer ? NEW_HEADER_LENGTH : OLD_HEADER_LENGTH);
    const size_t dataLength = buffer.size();
    size_t batch = 0;
    while (static_cast<size_t>(offset) + headerLength <= dataLength) {
        const uint8_t* frame = buffer.data() + offset;
        const size_t length = isNewVer ? Networking::Converter::ReadUInt32(frame) : Networking::Converter::ReadUInt16(frame);
        // A length of 0 would loop forever. On a bad length offset stays at that frame, short of
        // the end, which OnDecode reports as false.
        if (length < headerLength || length > dataLength - static_cast<size_t>(offset)) return false;
        if (isNewVer) networkMgr.Recv(buffer, offset, static_cast<int>(length));
        else networkMgr.RecvLegacyFrame(buffer, offset, static_cast<int>(length));
        offset += static_cast<int>(length);
        batch += length;
        // Checked after a whole frame, so a batch can overshoot: frames of 1500 and 600 bytes end
        // it at 2100.
        if (batch >= static_cast<size_t>(BATCH_BYTES)) return static_cast<size_t>(offset) < dataLength;
    }
    return false;
}

// The coroutine's own reference to data keeps the bytes alive across waits, as Decode only views
// them. networkMgr is tested again after each wait because it can go away meanwhile.
KilnEngine::Routine PlaybackManager::OnDecode(std::shared_ptr<const std::vector<uint8_t>> data, bool isNewVer,
                                              Callback callback) {
    KilnEngine::Ref<NetworkManager> networkMgr = ManagerBuilder::Get<NetworkManager>();
    int offset = 0;
    bool whole = false;
    try {
        while (networkMgr && Decode(*networkMgr.operator->(), *data, isNewVer, offset)) co_await KilnEngine::WaitForEndOfFrame{};
        // Skipped when a frame throws, so whole stays false.
        whole = networkMgr && static_cast<size_t>(offset) == data->size();
    } catch (...) {
        KilnEngine::Debug::LogError(System::Format(kDecodeFailed, System::DescribeException(std::current_exception())));
    }
    co_await KilnEngine::WaitForEndOfFrame{};
    if (callback) callback(whole);
}

} // namespace Manager
