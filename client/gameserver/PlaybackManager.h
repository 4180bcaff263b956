#pragma once
// Manager.PlaybackManager: plays a recorded battle. Download fetches the
// replay file and feeds its frames, one batch per frame, into the game
// connection's receive path, so the Lua game gets them through its receive
// callback (state 2) exactly as if the server had sent them, interleaved
// with any live frames.
//
// A replay is frames back to back with no file header. An address ending in
// ".binn" holds server-to-client frames (32-bit length, at least 9); any
// other address the old layout: 16-bit big-endian length (at least 7), check
// code, 16-bit opcode, 16-bit error code, payload, so no frame of it can
// give a negative payload size.
//
// The callback gets true exactly when the whole file was consumed as whole
// frames; a failed or empty download, a file ending in a cut or too short
// frame, a damaged payload or a connection that went away give false (the
// frames before the fault are delivered). onBeforeDecode returning false
// stops before any frame, without a callback. Main thread only.

#include "client/gameserver/NetworkManager.h"
#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/Routine.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Manager {

class PlaybackManager : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Manager.PlaybackManager";
    static constexpr const char* NEW_LAYOUT_SUFFIX = ".binn";
    static constexpr const char* kUrlFormat = "{0}?time={1}";
    static constexpr int kRequestTimeoutMillis = 4000;
    static constexpr int kReadWriteTimeoutMillis = 6000;
    // A single attempt, no pause.
    static constexpr int kRetryCount = 1;
    static constexpr int kRetryIntervalMillis = 0;
    // A batch ends once it has handed over this many bytes.
    static constexpr int32_t BATCH_BYTES = 2048;
    static constexpr int32_t NEW_HEADER_LENGTH = NetworkManager::RECV_HEADER_LENGTH;
    static constexpr int32_t OLD_HEADER_LENGTH = NetworkChannel::LEGACY_HEADER_LENGTH;
    static constexpr const char* kDecodeFailed = "PlaybackManager.OnDecode> {0}";

    using Callback = System::Action<bool>;
    using BeforeDecode = System::Func<bool>;

    // Both callbacks may be empty.
    void Download(const std::string& url, Callback callback, BeforeDecode onBeforeDecode);

    // One batch from `offset` on (advanced past every frame handed over);
    // true when the batch filled up and data is left.
    static bool Decode(NetworkManager& networkMgr, std::span<const uint8_t> buffer, bool isNewVer, int& offset);

private:
    KilnEngine::Routine OnDecode(std::shared_ptr<const std::vector<uint8_t>> data, bool isNewVer, Callback callback);
};

} // namespace Manager
