#pragma once
// The delegate types of the hot-update downloader's two events; the sender
// is the downloader that raises them (on the main thread).

#include "client/download/DownloadCompletedEventArgs.h"
#include "client/download/DownloadProgressChangedEventArgs.h"

#include "kiln/base/Delegate.h"

namespace Networking {

class ZUZUvezeverev;

using DownloadCompletedEventHandler = System::Action<ZUZUvezeverev*, const DownloadCompletedEventArgs&>;
using DownloadProgressChangedEventHandler = System::Action<ZUZUvezeverev*, const DownloadProgressChangedEventArgs&>;

} // namespace Networking
