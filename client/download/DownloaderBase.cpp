/*
 * Ends a batch, clearing the fields before the callback runs so that values the callback sets are
 * not wiped here.
 */
#include "client/download/DownloaderBase.h"

namespace Networking {

void DownloaderBase::Complete(bool succeeded) {
    System::Action<bool> callback = std::move(m_Callback);
    m_Callback = nullptr;
    m_IsDirty = false;
    m_ProgressText = nullptr;
    m_ProgressBar = nullptr;
    if (callback) callback(succeeded);
}

} // namespace Networking
