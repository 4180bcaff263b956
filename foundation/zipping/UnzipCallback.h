#pragma once
// The completion callback of the background unzippers.

#include "kiln/base/Delegate.h"

#include <optional>
#include <string>

namespace Zipping {

// (success, message): no message after a clean run.
using UnzipCallback = System::Action<bool, std::optional<std::string>>;

} // namespace Zipping
