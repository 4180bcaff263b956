#pragma once
// The listener type of engine events with two string arguments, a distinct
// delegate type so scripts make listeners of it by its own name
// ("KilnEngine.Events.KilnAction_string_string").

#include "kiln/base/Delegate.h"

#include <string>

namespace KilnEngine::Events {

struct KilnAction_string_string : System::Delegate<void(std::string, std::string)> {};

} // namespace KilnEngine::Events
