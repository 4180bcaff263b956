#pragma once
// Launch::CheckMissingFileOpt: the options and the answer of
// UpdateHelper::CheckMissingFiles, a class the Lua game makes and fills
// (checkMd5, checkSize, callback); the check fills patchRoot, localVer and
// _delegator itself. callback(true) means a patch file of the saved list is
// missing or damaged; it always runs on the main thread and may be empty.
// Every field is public, in this order.

#include "foundation/config/RemoteVersion.h"
#include "foundation/manager/DelegateManager.h"
#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"

#include <memory>
#include <optional>
#include <string>

namespace Launch {

class CheckMissingFileOpt {
public:
    static constexpr const char* TypeName = "Launch.CheckMissingFileOpt";

    // The patch folder the scan reads (filled by the check).
    std::optional<std::string> patchRoot;
    System::Action<bool> callback;
    // The packaged version record (filled by the check).
    std::shared_ptr<RemoteVersion> localVer;
    // Also compare each file's MD5 with the list's (slow: reads every file).
    bool checkMd5 = false;
    // Also compare each file's length with the list's size.
    bool checkSize = false;
    // The main-thread queue the answer goes through (filled by the check).
    KilnEngine::Ref<DelegateManager> _delegator;
};

} // namespace Launch
